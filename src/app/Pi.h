#pragma once

// π as the game computes with it: all its angle arithmetic is single-precision float.
constexpr float kPi = 3.1415927f;
