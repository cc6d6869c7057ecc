#include "platform/input/JoypadDevice.h"

#include "platform/input/JoypadConnection.h"
#include "platform/video/Window.h"

namespace platform {

namespace {
int headlessBits = 0;
}  // namespace

int JoypadDevice::readFirstPad() {
    // Without a real window the pad is scripted, as the keyboard is.
    if (Window::isHeadless() || !Window::isInitialized()) return headlessBits;
    return readConnectedPad();
}

int JoypadDevice::readConnectedPad() { return JoypadConnection::instance().readBits(); }

void JoypadDevice::setHeadlessBits(int bits) { headlessBits = bits; }

}  // namespace platform
