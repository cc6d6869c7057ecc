#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video/window/VideoStartup.h"

using platform::VideoStartup;

// Wayland's client library prints "XDG_RUNTIME_DIR is invalid or not set" for every try
// without a runtime folder; such a try could not connect anyway.
TEST(VideoStartup, WaylandIsTriedOnlyWhereItCanConnect) {
    const struct {
        const char* socket;
        const char* display;
        const char* runtimeDir;
        bool reachable;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "", false},
        {nullptr, nullptr, "run/user/0", false},  // relative: refused by the library
        {nullptr, "wayland-0", nullptr, false},   // a name is looked up in the runtime folder
        {nullptr, nullptr, "/run/user/1000", true},
        {nullptr, "wayland-1", "/run/user/1000", true},
        {nullptr, "/tmp/wayland-7", nullptr, true},  // an absolute socket needs no folder
        {"5", nullptr, nullptr, true},               // a socket handed over needs neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "WAYLAND_SOCKET=" << (c.socket ? c.socket : "unset")
                     << " WAYLAND_DISPLAY=" << (c.display ? c.display : "unset")
                     << " XDG_RUNTIME_DIR=" << (c.runtimeDir ? c.runtimeDir : "unset"));
        EXPECT_EQ(VideoStartup::waylandReachable(c.socket, c.display, c.runtimeDir), c.reachable);
    }
}

TEST(VideoStartup, DriversKeepSdlsOrderAndLeaveWaylandOutOnlyWhenAsked) {
    const std::vector<std::string> compiled = {"x11",       "wayland", "KMSDRM",
                                               "offscreen", "dummy",   "evdev"};
    const struct {
        std::vector<std::string> compiled;
        bool wayland;
        std::string list;
    } cases[] = {
        {compiled, true, "x11,wayland,KMSDRM,offscreen,dummy,evdev"},
        {compiled, false, "x11,KMSDRM,offscreen,dummy,evdev"},
        {{"wayland", "x11"}, false, "x11"},
        {{"WAYLAND", "x11"}, false, "x11"},
        {{"x11"}, false, "x11"},
        {{}, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoStartup::driversToTry(c.compiled, c.wayland), c.list);
}
