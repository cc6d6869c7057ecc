#include <gtest/gtest.h>

#include "platform/video/window/WindowFit.h"

using platform::WindowFit;

TEST(WindowFit, TooSmallAWorkAreaGetsTheLargest4By3WindowThatFitsFrameIncludedCentred) {
    const WindowFit::Frame openbox{20, 1, 5, 1};  // title bar, sides, bottom edge
    const WindowFit::Frame none{0, 0, 0, 0};
    const struct {
        WindowFit::Box area;
        WindowFit::Frame frame;
        bool moved;
        WindowFit::Box expected;
    } cases[] = {
        {{0, 0, 1366, 768}, openbox, true, {189, 21, 988, 741}},   // a common laptop
        {{0, 0, 1280, 800}, openbox, true, {124, 20, 1032, 774}},  // a Steam Deck
        {{0, 0, 1280, 960},
         openbox,
         true,
         {18, 21, 1244, 933}},                     // exactly the picture: the frame too
        {{0, 0, 1280, 960}, none, false, {}},      // no frame: as it is
        {{0, 0, 1920, 1080}, openbox, false, {}},  // room to spare
        {{0, 0, 1282, 985}, openbox, false, {}},   // just enough
        {{0, 0, 1281, 985}, openbox, true, {2, 21, 1276, 957}},       // a pixel short
        {{0, 40, 1366, 728}, openbox, true, {215, 60, 936, 702}},     // under a top panel
        {{1920, 0, 1366, 768}, openbox, true, {2109, 21, 988, 741}},  // a second screen
        {{0, 0, 3, 3}, none, false, {}},  // nothing of 4:3 fits: left alone
    };
    for (const auto& c : cases) {
        const auto box = WindowFit::placement(c.area, c.frame, 1280, 960);
        ASSERT_EQ(box.has_value(), c.moved) << c.area.width << "x" << c.area.height;
        if (!box) continue;
        EXPECT_EQ(*box, c.expected) << c.area.width << "x" << c.area.height;
        EXPECT_EQ(box->width * 3, box->height * 4);
        // Frame included, inside the work area.
        EXPECT_GE(box->x - c.frame.left, c.area.x);
        EXPECT_GE(box->y - c.frame.top, c.area.y);
        EXPECT_LE(box->x + box->width + c.frame.right, c.area.x + c.area.width);
        EXPECT_LE(box->y + box->height + c.frame.bottom, c.area.y + c.area.height);
    }
}
