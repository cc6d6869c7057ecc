#pragma once

namespace platform {

// A software pad that SDL treats as a plugged-in device, so tests can drive the real pad
// path: hot-plug, hat, stick and buttons. Every model has the controls of an Xbox 360 pad,
// numbered as Linux's xpad driver numbers them; only who it says it is differs, and with it
// whether SDL knows its layout. Unplugged when it goes.
class VirtualJoypad {
public:
    enum Model {
        Xbox360,  // SDL's mapping database knows it
        TestPad,  // pid.codes' test id: known only through SDL_GAMECONTROLLERCONFIG, if at all
    };
    enum Button {
        A,
        B,
        X,
        Y,
        LeftShoulder,
        RightShoulder,
        Back,
        Start,
        Guide,
        LeftStick,
        RightStick
    };
    enum Axis { LeftX, LeftY, LeftTrigger, RightX, RightY, RightTrigger };
    static constexpr int kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

    explicit VirtualJoypad(Model model);
    ~VirtualJoypad();
    VirtualJoypad(const VirtualJoypad&) = delete;
    VirtualJoypad& operator=(const VirtualJoypad&) = delete;

    bool isPluggedIn() const;
    void unplug();
    void setAxis(int axis, int value);  // -32768..32767; triggers rest at -32768
    void setButton(int button, bool down);
    void setHat(int directions);  // kHat* bits

private:
    int instanceId_ = -1;  // kept open so its values can be set
};

}  // namespace platform
