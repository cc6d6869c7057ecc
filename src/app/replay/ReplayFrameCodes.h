#pragma once

// The flag byte that starts each packed replay frame.
namespace ReplayFrameCodes {
constexpr int kKeys = 0x01;      // a count, then each key code that changed, rising
constexpr int kPad = 0x02;       // the joypad bits
constexpr int kAnalysed = 0x04;  // the analysis ran, at the last position plus the step
constexpr int kStep = 0x08;      // the step changed by a zigzag varint
constexpr int kRunShift = 4;     // no change but maybe kAnalysed: as many frames again
constexpr int kMaxRun = 15;
}  // namespace ReplayFrameCodes
