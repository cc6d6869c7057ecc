/*
 * Steps a Player one frame at a time under chosen keys and checks its position, animation picture,
 * invincibility and lives. Input has to be set before update(), which reads it. Most expectations
 * are exact floats, because the steps are fixed: 9 pixels normally, 3 when slow, and 1.5 upwards
 * while drifting in after a hit. Tests that need a clean start build their own Player instead of
 * using the fixture's.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FightTestSupport.h"
#include "game/Player.h"

using namespace platform;

namespace {
class PlayerTest : public FightTest {
protected:
    Player player;

    // One frame with exactly these keys held.
    void frame(std::initializer_list<int> keys) {
        holdKeys(keys);
        player.update();
    }
    // Holds the same keys for the given number of frames and collects the picture shown after
    // every update, so a whole animation can be compared as one list.
    std::vector<int> pictures(std::initializer_list<int> keys, int frames) {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            frame(keys);
            shown.push_back(player.getImageIndex());
        }
        return shown;
    }
    // Expands runs of value and length: {{21, 5}, {10, 5}} becomes five 21s followed by five 10s.
    static std::vector<int> repeated(std::initializer_list<std::pair<int, int>> runs) {
        std::vector<int> values;
        for (const auto& [value, times] : runs) values.insert(values.end(), times, value);
        return values;
    }
};
}  // namespace

TEST_F(PlayerTest, StepPerFrameByInputs) {
    const float diagonal = -6.3639612f;  // -9 / sqrt(2)
    // A diagonal is scaled so that its length stays 9, or 3 when slow: 3 / sqrt(2) is 2.1213205.
    // Left and Right cancel before that scaling, so adding Up gives a full 9 upwards instead of a
    // diagonal step.
    const struct {
        std::initializer_list<int> keys;
        float dx, dy;
    } cases[] = {
        {{KeyLeft}, -9, 0},
        {{KeyRight}, 9, 0},
        {{KeyUp}, 0, -9},
        {{KeyDown}, 0, 9},
        {{KeyLeft, KeyUp}, diagonal, diagonal},
        {{KeyRight, KeyDown}, -diagonal, -diagonal},
        {{KeyLeft, KeyUp, KeyLeftShift}, -2.1213205f, -2.1213205f},
        {{KeyLeft, KeyLeftShift}, -3, 0},
        {{KeyLeft, KeyRight}, 0, 0},
        {{KeyLeft, KeyRight, KeyUp}, 0, -9},
        {{KeyLeftShift}, 0, 0},
    };
    for (const auto& c : cases) {
        Player fresh;
        holdKeys(c.keys);
        fresh.update();
        EXPECT_EQ(fresh.getX(), 640.0f + c.dx) << c.dx << "," << c.dy;
        EXPECT_EQ(fresh.getY(), 768.0f + c.dy) << c.dx << "," << c.dy;
    }
}

TEST_F(PlayerTest, StopsExactlyAtTheFieldsEdges) {
    const struct {
        int key;
        float x, y;
    } cases[] = {{KeyLeft, 40, 768}, {KeyRight, 1240, 768}, {KeyUp, 640, 40}, {KeyDown, 640, 920}};
    for (const auto& c : cases) {
        Player fresh;
        holdKeys({c.key});
        // 200 steps of 9 are more than any of the distances needs. None of those distances is a
        // multiple of 9 (600, 728 and 152 pixels), so the last step has to be cut to land exactly
        // on the edge.
        for (int i = 0; i < 200; ++i) fresh.update();
        EXPECT_EQ(fresh.getX(), c.x) << c.key;
        EXPECT_EQ(fresh.getY(), c.y) << c.key;
    }
}

TEST_F(PlayerTest, LeftWinsTheAnimationWhenBothSidesArePressedTogether) {
    frame({KeyLeft, KeyRight});
    EXPECT_EQ(player.getMotion(), 1);
    EXPECT_EQ(player.getImageIndex(), 15);
    frame({KeyLeft});
    frame({KeyLeft, KeyRight});  // Right pressed later takes over
    EXPECT_EQ(player.getMotion(), 2);
    EXPECT_EQ(player.getX(), 640.0f - 9);  // opposite inputs cancel
}

TEST_F(PlayerTest, WalkingPicturesByDirection) {
    EXPECT_EQ(pictures({KeyDown}, 25), repeated({{21, 5}, {10, 5}, {11, 5}, {9, 5}, {10, 5}}));
    releaseAllInput();
    Player up;
    holdKeys({KeyUp});
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i) {
        up.update();
        shown.push_back(up.getImageIndex());
        // holdKeys runs once before this loop, so the input is read again for every further frame.
        readInput();
    }
    EXPECT_EQ(shown, repeated({{22, 5}, {13, 5}, {14, 2}}));
}

TEST_F(PlayerTest, ReleasePlaysTheTurnBackwardsThenStands) {
    EXPECT_EQ(pictures({KeyRight}, 3), repeated({{18, 3}}));
    // The turn got no further than picture 18, yet the way back starts from 20 and plays all three
    // pictures. Then come one frame of picture 2 and the standing picture 0: 5 + 5 + 5 + 1 + 1 =
    // 17 frames.
    EXPECT_EQ(pictures({}, 17), repeated({{20, 5}, {19, 5}, {18, 5}, {2, 1}, {0, 1}}));
    EXPECT_EQ(player.getMotion(), 0);
    releaseAllInput();
    Player left;
    holdKeys({KeyLeft});
    for (int i = 0; i < 3; ++i) {
        left.update();
        readInput();
    }
    holdKeys({});
    std::vector<int> shown;
    for (int i = 0; i < 16; ++i) {
        left.update();
        shown.push_back(left.getImageIndex());
    }
    EXPECT_EQ(shown, repeated({{17, 5}, {16, 5}, {15, 5}, {2, 1}}));
}

TEST_F(PlayerTest, HitWithNothingHeldComesBackAtTheBottomAndDrifts) {
    player.hit();
    EXPECT_EQ(player.getLife(), 1);
    frame({});
    EXPECT_EQ(player.getX(), 640.0f);
    // Placed at 920, then drifted 1.5 up within the same update.
    EXPECT_EQ(player.getY(), 918.5f);
    EXPECT_EQ(player.getInvincible(), 2);
    EXPECT_TRUE(player.isEntering());
    // Starts at 1 for the drift step already taken above. 62 steps of 1.5 are 93 pixels, from 920
    // to 827; the limit of 100 keeps a drift that does not end from hanging the test.
    int drift = 1;
    while (player.isEntering() && drift < 100) {
        frame({});
        ++drift;
    }
    EXPECT_EQ(drift, 62);
    EXPECT_EQ(player.getY(), 827.0f);
}

TEST_F(PlayerTest, InvincibleFor119FramesAfterTheHitFrame) {
    player.hit();
    for (int frameAfterHit = 1; frameAfterHit <= 119; ++frameAfterHit) {
        frame({});
        ASSERT_NE(player.getInvincible(), 0) << frameAfterHit;
    }
    frame({});
    EXPECT_EQ(player.getInvincible(), 0);
}

TEST_F(PlayerTest, HeldDirectionEndsTheDriftAtOnce) {
    frame({KeyRight});
    player.hit();
    frame({KeyRight});
    EXPECT_FALSE(player.isEntering());
    // One step right of 640, although Right was held for two frames. The y value shows that a
    // single drift step still happens before the held key ends the entry.
    EXPECT_EQ(player.getX(), 649.0f);
    EXPECT_EQ(player.getY(), 918.5f);
}

TEST_F(PlayerTest, ReleaseRightAfterAHitRepositionsTwice) {
    frame({KeyLeft});
    player.hit();
    frame({});
    EXPECT_EQ(player.getMotion(), 5);
    EXPECT_EQ(player.getInvincible(), 2);
    frame({});
    // Without the second repositioning, two drift steps would leave y at 917.
    EXPECT_EQ(player.getY(), 918.5f);  // put back at 920 again, then drifted once
    EXPECT_EQ(player.getInvincible(), 4);
}

TEST_F(PlayerTest, LifeGoesBelowZeroOnTheThirdHit) {
    // Lives start at 2, so three calls with no update between them pass through 1 and 0 to -1;
    // nothing stops the count at zero.
    for (int i = 0; i < 3; ++i) player.hit();
    EXPECT_EQ(player.getLife(), -1);
}

TEST_F(PlayerTest, HitMarkIsDrawnOverThePlayerWhileSlowIsHeld) {
    // Clears the window first, so that nothing of an earlier drawing is left, then returns the 21
    // by 21 pixels around the player's starting place. The player is not updated between drawings:
    // the hit mark depends on the keys held when draw() runs.
    const auto drawnCentre = [this] {
        Window::clear();
        player.draw();
        const auto pixels = screen();
        std::vector<std::uint32_t> centre;
        for (int y = 758; y <= 778; ++y)
            for (int x = 630; x <= 650; ++x) centre.push_back(rgbAt(pixels, x, y));
        return centre;
    };
    holdKeys({});
    const auto plain = drawnCentre();
    EXPECT_NE(plain, std::vector<std::uint32_t>(plain.size(), 0u)) << "the player is drawn";
    holdKeys({KeyLeftShift});
    EXPECT_NE(drawnCentre(), plain) << "the hit mark is drawn from the first slow frame";
    holdKeys({});
    EXPECT_EQ(drawnCentre(), plain);
}
