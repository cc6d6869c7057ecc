#pragma once

// Size of one bullet type's picture cell: w across, h down.
struct wh_t {
    int w;
    int h;
};
