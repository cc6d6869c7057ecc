#pragma once

// The picture every screen position is measured in; the window stretches it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 960;
