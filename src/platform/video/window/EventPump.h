#pragma once

namespace platform {

// Empties SDL's event queue once a frame. Keys are latched for the keyboard, so a tap
// between two frames still counts; the full-screen keys switch the window and are kept from
// the game; joypads plugged in or out are taken up. Internal to src/platform.
class EventPump {
public:
    // True when the queue held a request to close: the close button, or the last window's quit.
    static bool drain();
};

}  // namespace platform
