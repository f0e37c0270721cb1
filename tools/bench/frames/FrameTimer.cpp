// Preloaded into a game (ours or X-Moto) to time its frames from outside: every buffer
// swap ends a frame, and the time the program slept since the last swap (its frame pacing)
// is taken off, so what is left is the work of one frame. After RV_FRAME_SKIP warm-up
// frames (counted from the moment the program sets the variable RV_FRAME_AFTER names, if
// that is set) it keeps RV_FRAMES frame times (milliseconds, one a line) in RV_FRAME_LOG and ends
// the program.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// RV_FRAME_CLOCK=cpu counts the processor time of the whole process (every rasteriser
// thread included) instead of the wall clock: on a machine shared with other work the wall
// clock measures the neighbours as much as the game.
bool cpuClock() {
  static const bool cpu = [] {
    const char* v = std::getenv("RV_FRAME_CLOCK");
    return v && v[0] == 'c' && v[1] == 'p' && v[2] == 'u' && v[3] == 0;
  }();
  return cpu;
}

double now() {
  timespec ts;
  clock_gettime(cpuClock() ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

long envLong(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtol(v, nullptr, 10) : fallback;
}

// Per thread: only the sleeps of the thread that swaps pace the frames; a sound or
// loader thread sleeping meanwhile does not shorten them.
thread_local double slept = 0.0;
double lastSwap = -1.0;
long seen = 0;
std::vector<double> times;

// RV_LAUNCH_LOG: the milliseconds from RV_LAUNCH_NS (the wall clock, in nanoseconds, when
// the program was started) to its first buffer swap, and at the end the program's peak
// resident memory, for the start-up benchmark.
void noteFirstSwap() {
  const char* path = std::getenv("RV_LAUNCH_LOG");
  const char* launched = std::getenv("RV_LAUNCH_NS");
  if (!path || !launched) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const double ms = (double(ts.tv_sec) * 1e9 + double(ts.tv_nsec) - std::strtod(launched, nullptr)) / 1e6;
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "first_swap_ms %.1f\n", ms);
    std::fclose(f);
  }
}

void notePeakMemory() {
  const char* path = std::getenv("RV_LAUNCH_LOG");
  if (!path) return;
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  // Besides the high-water mark (which a load's passing buffers may set), what is resident
  // when the program is ended, split into private memory (heap, textures the driver keeps
  // in system memory) and mapped files (mostly the driver's and its compiler's code).
  char line[256];
  long peakKb = -1, endKb = -1, anonKb = -1, fileKb = -1;
  auto field = [&](const char* key, long& out) {
    const size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) == 0) out = std::strtol(line + n, nullptr, 10);
  };
  while (std::fgets(line, sizeof line, status)) {
    field("VmHWM:", peakKb);
    field("VmRSS:", endKb);
    field("RssAnon:", anonKb);
    field("RssFile:", fileKb);
  }
  std::fclose(status);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "peak_rss_kb %ld\nend_rss_kb %ld\nend_anon_kb %ld\nend_file_kb %ld\n", peakKb, endKb, anonKb,
                 fileKb);
    std::fclose(f);
  }
}

void frameEnded() {
  static bool first = true;
  if (first) {
    first = false;
    noteFirstSwap();
  }
  const double t = now();
  // RV_FRAME_AFTER names a variable the program sets once it shows what is to be timed
  // (the game's ride, once its level is loaded): the warm-up frames count from there.
  static const char* after = std::getenv("RV_FRAME_AFTER");
  if (after && !std::getenv(after)) {
    lastSwap = t;
    slept = 0.0;
    return;
  }
  static const long skip = envLong("RV_FRAME_SKIP", 60);
  static const long keep = envLong("RV_FRAMES", 600);
  if (lastSwap >= 0.0 && ++seen > skip) times.push_back((t - lastSwap - slept) * 1000.0);
  lastSwap = t;
  slept = 0.0;
  if (long(times.size()) >= keep) {
    if (const char* path = std::getenv("RV_FRAME_LOG")) {
      if (FILE* f = std::fopen(path, "w")) {
        for (double ms : times) std::fprintf(f, "%.4f\n", ms);
        std::fclose(f);
      }
    }
    notePeakMemory();
    _exit(0);
  }
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_GL_SwapWindow(void* window) {
  static auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
  if (real) real(window);
  frameEnded();
}

void SDL_GL_SwapBuffers(void) {
  static auto real = next<void (*)(void)>("SDL_GL_SwapBuffers");
  if (real) real();
  frameEnded();
}

int nanosleep(const timespec* request, timespec* remaining) {
  static auto real = next<int (*)(const timespec*, timespec*)>("nanosleep");
  const double t = now();
  const int rc = real(request, remaining);
  slept += now() - t;
  return rc;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remaining) {
  static auto real = next<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
  const double t = now();
  const int rc = real(clock, flags, request, remaining);
  slept += now() - t;
  return rc;
}

int usleep(useconds_t microseconds) {
  static auto real = next<int (*)(useconds_t)>("usleep");
  const double t = now();
  const int rc = real(microseconds);
  slept += now() - t;
  return rc;
}

}  // extern "C"
