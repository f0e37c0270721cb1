// Frame times of the game against X-Moto's on the same machine and virtual display.
//
//   bench_frames [--frames N] [--level PATH] [--xmoto-level ID] [--no-xmoto] [--cpu-clock]
//
// Each game runs under `xvfb-run` on a 1280 x 720 screen with the frame timer preloaded
// (FrameTimer.cpp: the work of each frame, without the time the program sleeps to pace
// itself), skips 60 warm-up frames and keeps N (default 600). Ours rides LEVEL (default
// the first easy level) with the throttle held; X-Moto plays one of its own levels
// (default "_iL01_") in its time-demo mode (no frame delay), with no input. Prints the
// median and the 95th percentile of each and the ratio of the medians. With --cpu-clock a
// frame is the processor time the whole program spent on it (every rasteriser thread
// included) rather than wall time: steadier on a machine shared with other work.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Figures {
  bool ok = false;
  std::size_t frames = 0;
  double median = 0.0;
  double p95 = 0.0;
};

Figures read(const std::string& path) {
  std::vector<double> t;
  std::ifstream in(path);
  for (double v; in >> v;) t.push_back(v);
  Figures f;
  if (t.empty()) return f;
  std::sort(t.begin(), t.end());
  f.ok = true;
  f.frames = t.size();
  f.median = t[t.size() / 2];
  f.p95 = t[std::min(t.size() - 1, t.size() * 95 / 100)];
  return f;
}

bool cpuClock = false;

Figures run(const std::string& command, const std::string& log, int frames) {
  std::filesystem::remove(log);
  const std::string full = "xvfb-run -a -s '-screen 0 1280x720x24' env LD_PRELOAD=" RV_FRAMETIMER
                           " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
                           std::string(cpuClock ? "RV_FRAME_CLOCK=cpu " : "") + "RV_FRAME_LOG=" + log +
                           " RV_FRAMES=" + std::to_string(frames) + " RV_FRAME_SKIP=60 " + command + " > " + log +
                           ".out 2>&1";
  std::printf("running: %s\n", full.c_str());
  std::fflush(stdout);
  const int rc = std::system(full.c_str());
  Figures f = read(log);
  if (!f.ok) std::printf("  no frame times (exit status %d); its output is in %s.out\n", rc, log.c_str());
  return f;
}

void print(const char* name, const Figures& f) {
  if (!f.ok) {
    std::printf("%-10s no figures\n", name);
    return;
  }
  std::printf("%-10s frames %zu  median %.3f ms  p95 %.3f ms\n", name, f.frames, f.median, f.p95);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  std::string level = "Levels/easy_01.dat", xmotoLevel = "_iL01_";
  bool xmoto = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--level" && i + 1 < argc) {
      level = argv[++i];
    } else if (a == "--xmoto-level" && i + 1 < argc) {
      xmotoLevel = argv[++i];
    } else if (a == "--no-xmoto") {
      xmoto = false;
    } else if (a == "--cpu-clock") {
      cpuClock = true;
    } else {
      std::fprintf(stderr,
                   "usage: bench_frames [--frames N] [--level PATH] [--xmoto-level ID] [--no-xmoto] [--cpu-clock]\n");
      return 2;
    }
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rv_bench_frames_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "xmoto-home");
  const Figures ours = run(std::string(RV_FRAMES_RIDE) + " --level " + level, (dir / "ours.txt").string(), frames);
  Figures theirs;
  const char* xmotoBinary = "/usr/games/xmoto";
  if (xmoto && !std::filesystem::exists(xmotoBinary)) {
    std::printf("X-Moto is not installed (Debian package xmoto): no yardstick\n");
    xmoto = false;
  }
  if (xmoto) {
    // Its own home, so that it neither reads nor writes the user's profile.
    theirs = run("env HOME=" + (dir / "xmoto-home").string() + " " + xmotoBinary +
                     " --nowww --nosound --noLog -win -res 1280x720 --timedemo --level " + xmotoLevel,
                 (dir / "xmoto.txt").string(), frames);
  }
  std::printf("\nframe %s time at 1280x720 under Xvfb (Mesa software rendering)\n", cpuClock ? "processor" : "work");
  print("rallyvane", ours);
  if (xmoto) print("x-moto", theirs);
  if (ours.ok && theirs.ok && theirs.median > 0.0) {
    std::printf("ratio of medians (rallyvane / x-moto): %.2f\n", ours.median / theirs.median);
  }
  std::filesystem::remove_all(dir);
  return ours.ok ? 0 : 1;
}
