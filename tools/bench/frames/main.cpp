// Frame times of the game against X-Moto's on the same machine and virtual display.
//
//   bench_frames [--frames N] [--runs N] [--level PATH] [--xmoto-level ID] [--no-xmoto] [--cpu-clock]
//                [--no-counters]
//
// Each game runs under `xvfb-run` on a 1280 x 720 screen with the frame timer preloaded
// (FrameTimer.cpp: the work of each frame, without the time the program sleeps to pace
// itself), skips 60 warm-up frames and keeps N (default 600). Ours rides LEVEL (default
// the first easy level) with the throttle held; X-Moto plays one of its own levels
// (default "_iL01_") in its time-demo mode (no frame delay), with no input. The two take
// turns, RUNS times each (default 1). Prints each run's median and 95th percentile, the
// median of the runs' medians with the count of runs that gave figures, and the ratio of
// those medians. A run without figures is tried again; a program that gives none in three
// tries fails the bench with its own output. With --cpu-clock a frame is the processor time
// the whole program spent on it (every rasteriser thread included) rather than wall time:
// steadier on a machine shared with other work.
//
// Then, unless --no-counters, ours rides once more with the drawing finished after every
// step of the world pass and prints per step the triangles and fragments the driver
// counted (see Ride.cpp): figures that do not depend on the load, so a change shows where
// it moved the work even when the times are noisy.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bench/PeerRuns.h"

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

// One run of a program, tried again while it gives no frame times; ok is false after the
// last try, its output printed.
Figures run(const std::string& name, const std::string& command, const std::string& log, int frames,
            const std::string& extraEnv = "") {
  Figures f;
  bench::withRetries(name, log + ".out", [&] {
    std::filesystem::remove(log);
    const std::string full = "xvfb-run -a -s '-screen 0 1280x720x24' env LD_PRELOAD=" RV_FRAMETIMER
                             " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
                             std::string(cpuClock ? "RV_FRAME_CLOCK=cpu " : "") + extraEnv + "RV_FRAME_LOG=" + log +
                             " RV_FRAMES=" + std::to_string(frames) + " RV_FRAME_SKIP=60 " + command + " > " + log +
                             ".out 2>&1";
    std::printf("running: %s\n", full.c_str());
    std::fflush(stdout);
    const int rc = std::system(full.c_str());
    f = read(log);
    if (!f.ok) std::printf("  no frame times (exit status %d)\n", rc);
    return f.ok;
  });
  return f;
}

// The per-run medians and 95th percentiles of one program.
struct Series {
  std::vector<double> medians, p95s;
  void add(const Figures& f) {
    medians.push_back(f.ok ? f.median : -1.0);
    p95s.push_back(f.ok ? f.p95 : -1.0);
  }
};

void print(const char* name, const Series& s) {
  const bench::Summary m = bench::summarize(s.medians), p = bench::summarize(s.p95s);
  std::printf("%-10s", name);
  for (std::size_t i = 0; i < s.medians.size(); ++i) std::printf(" run %zu: %.3f", i + 1, s.medians[i]);
  if (m.count == 0) {
    std::printf("\n%-10s no figures\n", "");
    return;
  }
  std::printf("\n%-10s median of %zu runs %.3f ms  p95 %.3f ms\n", "", m.count, m.median, p.median);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600, runs = 1;
  std::string level = "Levels/easy_01.dat", xmotoLevel = "_iL01_";
  bool xmoto = true, counters = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--level" && i + 1 < argc) {
      level = argv[++i];
    } else if (a == "--xmoto-level" && i + 1 < argc) {
      xmotoLevel = argv[++i];
    } else if (a == "--no-xmoto") {
      xmoto = false;
    } else if (a == "--cpu-clock") {
      cpuClock = true;
    } else if (a == "--no-counters") {
      counters = false;
    } else {
      std::fprintf(stderr,
                   "usage: bench_frames [--frames N] [--runs N] [--level PATH] [--xmoto-level ID] [--no-xmoto] "
                   "[--cpu-clock] [--no-counters]\n");
      return 2;
    }
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rv_bench_frames_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const char* xmotoBinary = "/usr/games/xmoto";
  if (xmoto && !std::filesystem::exists(xmotoBinary)) {
    std::printf("X-Moto is not installed (Debian package xmoto): no yardstick\n");
    xmoto = false;
  }
  Series ours, theirs;
  bool failed = false;
  for (int r = 0; r < runs && !failed; ++r) {
    const Figures o = run("rallyvane", std::string(RV_FRAMES_RIDE) + " --level " + level, (dir / "ours.txt").string(),
                          frames, "RV_FRAME_AFTER=RV_RIDING ");
    ours.add(o);
    failed = !o.ok;
    if (xmoto && !failed) {
      // Its own home, so that it neither reads nor writes the user's profile; a fresh one
      // every try, since a start that failed half-way leaves a database it cannot read
      // ("Unable to get xmDb version").
      const std::string home = (dir / "xmoto-home").string();
      const Figures t =
          run("x-moto",
              "sh -c 'rm -rf " + home + " && mkdir -p " + home + " && HOME=" + home + " exec " + xmotoBinary +
                  " --nowww --nosound --noLog -win -res 1280x720 --timedemo --level " + xmotoLevel + "'",
              (dir / "xmoto.txt").string(), frames);
      theirs.add(t);
      failed = !t.ok;
    }
  }
  std::printf("\nframe %s time at 1280x720 under Xvfb (Mesa software rendering), ms\n",
              cpuClock ? "processor" : "work");
  print("rallyvane", ours);
  if (xmoto) print("x-moto", theirs);
  const bench::Summary a = bench::summarize(ours.medians), b = bench::summarize(theirs.medians);
  if (a.count > 0 && b.count > 0 && b.median > 0.0)
    std::printf("ratio of medians (rallyvane / x-moto): %.2f\n", a.median / b.median);
  if (counters && !failed) {
    const std::string passes = (dir / "passes.txt").string();
    const Figures c = run("rallyvane (counting)", std::string(RV_FRAMES_RIDE) + " --level " + level,
                          (dir / "counting.txt").string(), 240, "RV_FRAME_AFTER=RV_RIDING RV_PASS_LOG=" + passes + " ");
    std::ifstream in(passes);
    if (c.ok && in) {
      std::printf("\nper step of the world pass (drawing finished after each, so the times are longer):\n");
      std::printf("%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    } else {
      std::printf("no per-step counters\n");
    }
  }
  std::filesystem::remove_all(dir);
  return failed ? 1 : 0;
}
