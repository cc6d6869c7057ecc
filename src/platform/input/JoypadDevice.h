#pragma once

namespace platform {

// The first joypad as a bit set: bit 0 down, 1 left, 2 right, 3 up (d-pad, hat or stick,
// with a dead zone; a diagonal sets two bits), bit 4 + k for button k. A standard pad puts
// its south button on button 1 and its shoulders on button 7 (ControllerLayout.cpp); other
// joysticks keep their driver's numbering.
// 0 while none is connected; pads may come and go while the game runs.
class JoypadDevice {
public:
    static int readFirstPad();
    // The connected device itself, even when headless (where readFirstPad is scripted).
    static int readConnectedPad();
    static void setHeadlessBits(int bits);
};

}  // namespace platform
