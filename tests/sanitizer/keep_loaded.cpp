// Linked into the sanitizer builds only. SDL and libglvnd unload Mesa's EGL and software
// rasteriser at shutdown, before the leak check at exit: their allocations would then show
// as "<unknown module>" and their globals would no longer hold what they point to. Keeping
// every library mapped to the end lets the leak check name them and see what they still use.
extern "C" int dlclose(void*) { return 0; }
