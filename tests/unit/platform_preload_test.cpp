/*
 * Checks that pictures and movies read ahead of time come out just as an ordinary load gives them.
 * Each test hands StartupPreload::begin a list of paths and then calls Graphics::loadImage as
 * usual, so the early reading shows only through handles, pixels and the text on stderr. The list
 * outlives a call and is shared by all loads, so each test ends with an empty one in force.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessPlatform.h"
#include "MovieTestSupport.h"
#include "TempFolder.h"
#include "platform/system/StartupPreload.h"
#include "platform/video/Graphics.h"

using platform::Graphics;
using platform::StartupPreload;

namespace {

std::string pictureFixture(const std::string& name) {
    return std::string(KESTRAVA_FIXTURE_DIR) + "/pictures/" + name;
}

// What a load gives, with the line it leaves on stderr.
struct Loaded {
    int handle;
    std::vector<std::uint32_t> pixels;
    std::string log;
};

// The capture spans loadImage alone, so the log holds nothing from the size and pixel calls after
// it. A failed load keeps its negative handle and empty pixels, which lets two failures compare
// equal.
Loaded load(const std::string& path) {
    testing::internal::CaptureStderr();
    Loaded loaded{Graphics::loadImage(path), {}, ""};
    loaded.log = testing::internal::GetCapturedStderr();
    int width = 0;
    int height = 0;
    if (loaded.handle >= 0 && Graphics::getImageSize(loaded.handle, &width, &height) == 0) {
        loaded.pixels.resize(static_cast<std::size_t>(width) * height);
        Graphics::readImagePixels(loaded.handle, loaded.pixels.data(),
                                  static_cast<int>(loaded.pixels.size()));
    }
    return loaded;
}

class StartupPreloading : public HeadlessPlatformTest {};

}  // namespace

TEST_F(StartupPreloading, LoadsGiveWhatTheFileGivesInAnyOrder) {
    const std::vector<std::string> files = {
        pictureFixture("valid_palette.png"),   pictureFixture("bad_crc.png"),
        pictureFixture("no_such_picture.png"), pictureFixture("valid_rgb16.png"),
        pictureFixture("valid_grey.png"),
    };
    StartupPreload::begin(files);
    // Results are indexed by this order, not by the list: preloaded[0] is the grey picture, [3]
    // the one with the bad checksum and [4] the missing file.
    const std::vector<std::string> order = {files[4], files[3], files[0], files[1], files[2]};
    std::vector<Loaded> preloaded;
    for (const std::string& path : order) preloaded.push_back(load(path));

    StartupPreload::begin({});  // nothing listed: every load reads its file
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const Loaded direct = load(order[i]);
        EXPECT_EQ(preloaded[i].handle >= 0, direct.handle >= 0);
        EXPECT_EQ(preloaded[i].pixels, direct.pixels);
        EXPECT_EQ(preloaded[i].log, direct.log);
    }
    // Comparing the two passes would also succeed if both failed alike, so these pin down what
    // three of the files must give.
    EXPECT_GE(preloaded[0].handle, 0);
    EXPECT_NE(preloaded[3].log.find("checksum is wrong"), std::string::npos);
    EXPECT_LT(preloaded[4].handle, 0);
}

// A file read ahead and then changed on disk shows which loads took the early reading.
// Files are read in list order, so once the last one is taken the others have been read.
TEST_F(StartupPreloading, EachListingIsTakenOnceAndANewListDropsWhatNobodyTook) {
    TempFolder folder;
    const std::string path = folder.string() + "/picture.png";
    const std::string last = pictureFixture("valid_rgb16.png");
    const Loaded grey = load(pictureFixture("valid_grey.png"));
    const Loaded palette = load(pictureFixture("valid_palette.png"));
    // If the two pictures had equal pixels, the checks below could not tell the early reading from
    // the file on disk.
    ASSERT_NE(grey.pixels, palette.pixels);
    auto putOnDisk = [&](const char* fixture) {
        writeBytes(path, readBytes(pictureFixture(fixture)));
    };

    putOnDisk("valid_grey.png");
    // Two entries for the same path give two early readings, so the first two loads show grey and
    // the third goes to the disk and finds the palette picture.
    StartupPreload::begin({path, path, last});
    load(last);
    putOnDisk("valid_palette.png");
    EXPECT_EQ(load(path).pixels, grey.pixels);
    EXPECT_EQ(load(path).pixels, grey.pixels);
    EXPECT_EQ(load(path).pixels, palette.pixels);  // listed twice, taken twice

    putOnDisk("valid_grey.png");
    StartupPreload::begin({path, last});
    load(last);
    // The grey reading is still waiting here; replacing the list must discard it, or the load
    // below would show grey.
    StartupPreload::begin({});
    putOnDisk("valid_palette.png");
    EXPECT_EQ(load(path).pixels, palette.pixels);
}

TEST_F(StartupPreloading, AMovieIsTakenOpenAndShowsItsFirstFrame) {
    TempFolder folder;
    const std::string movie = folder.string() + "/grey.ogv";
    const std::string missing = folder.string() + "/missing.ogv";
    ASSERT_TRUE(writeGreyMovie(movie, 4, 30, 2));
    StartupPreload::begin({movie, missing});
    const int handle = Graphics::loadImage(movie);
    ASSERT_GE(handle, 0);
    EXPECT_LT(Graphics::loadImage(missing), 0);
    ASSERT_EQ(Graphics::drawImage(0, 0, handle, false), 0);
    std::vector<std::uint32_t> screen;
    ASSERT_TRUE(platform::Window::readPixels(screen));
    // The low byte of the top left pixel is compared with a margin of 6, because the video coding
    // is lossy.
    EXPECT_NEAR(static_cast<int>(screen[0] & 0xFF), movieGrey(0), 6);
    StartupPreload::begin({});
}
