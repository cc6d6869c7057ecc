#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessPlatform.h"
#include "OwnProcess.h"
#include "TempFolder.h"
#include "resource/StartupLoad.h"

using platform::Window;

using StartupLoadTest = HeadlessPlatformTest;

TEST_F(StartupLoadTest, ARequestToCloseStopsTheLoadingBeforeTheNextPicture) {
    inProcessOfItsOwn([&] {
        const struct {
            const char* name;
            std::function<void()> request;
        } requests[] = {
            {"close request", [] { Window::requestClose(); }},
            {"SIGTERM", [] { std::raise(SIGTERM); }},
            {"SIGINT", [] { std::raise(SIGINT); }},
        };
        for (const auto& r : requests) {
            SCOPED_TRACE(r.name);
            ASSERT_TRUE(ensureHeadlessPlatform());
            // 7 is a value the run would not write here, so the -1 expected below proves that
            // skipped handles are set too.
            int handles[] = {7, 7, 7, 7};
            std::vector<std::string> opened;
            const bool finished = StartupLoad::run(
                {{&handles[0], "a"}, {&handles[1], "b"}, {&handles[2], "c"}, {&handles[3], "d"}},
                [&](const std::string& path) {
                    opened.push_back(path);
                    if (path == "b") r.request();  // arrives while "b" loads
                    // Returns how many were opened so far: "a" gets 1 and "b" gets 2. The request
                    // arrives inside "b", yet its handle is still stored.
                    return static_cast<int>(opened.size());
                });
            EXPECT_FALSE(finished);
            EXPECT_EQ(opened, (std::vector<std::string>{"a", "b"}));
            EXPECT_EQ(std::vector<int>(handles, handles + 4), (std::vector<int>{1, 2, -1, -1}));
            // The request holds until the platform is started again, as in a new process.
            EXPECT_EQ(Window::processMessages(), -1);
            // Ends the session together with its request, so the next case starts with an open
            // loop.
            Window::shutdown();
        }
    });
}

TEST_F(StartupLoadTest, WithoutARequestEveryPictureIsTried) {
    TempFolder folder;
    const std::string picture =
        writeSolidPng((folder.path() / "p.png").string(), 2, 2, 0xFF00FF00u);
    int handles[] = {7, 7, 7};
    // A picture that fails to load gets -1 but does not stop the run: the third is still loaded
    // and the result is true.
    EXPECT_TRUE(StartupLoad::run({{&handles[0], picture},
                                  {&handles[1], (folder.path() / "missing.png").string()},
                                  {&handles[2], picture}},
                                 platform::Graphics::loadImage));
    EXPECT_GE(handles[0], 0);
    EXPECT_EQ(handles[1], -1);
    EXPECT_GE(handles[2], 0);
    // The same file listed twice gives two separate handles.
    EXPECT_NE(handles[0], handles[2]);
    EXPECT_EQ(Window::processMessages(), 0);
}
