// Preloaded into the game by startup_time.py: when the game's Nth present returns (the
// first title frame is the 2nd: the 1st shows the empty back buffer) it writes the wall
// clock and the CPU time of the presenting thread and of the whole process, in ns, on the
// file descriptor it is given, then ends the process. A present is either back end's: the
// gpu one presents its renderer, the cpu one (the default without a GPU) updates the
// window's surface.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;
struct SDL_Window;

namespace {

void presented() {
    static int presents = 0;
    const char* wanted = std::getenv("STARTUP_PROBE_PRESENTS");
    if (++presents < (wanted ? std::atoi(wanted) : 2)) return;
    auto nanoseconds = [](clockid_t clock) {
        timespec now{};
        clock_gettime(clock, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    };
    const long long wall = nanoseconds(CLOCK_REALTIME);
    const char* fd = std::getenv("STARTUP_PROBE_FD");
    dprintf(fd ? std::atoi(fd) : 2, "%lld %lld %lld\n", wall, nanoseconds(CLOCK_THREAD_CPUTIME_ID),
            nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
    _exit(0);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    presented();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Update = int (*)(SDL_Window*);
    static const auto real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    const int result = real(window);
    presented();
    return result;
}
