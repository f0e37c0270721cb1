// Start-up time and memory of the game against X-Moto's on the same virtual display.
//
//   bench_startup [--runs N] [--no-xmoto]
//
// Each program runs under `xvfb-run` on a 1280 x 720 screen with the frame timer preloaded
// (../frames/FrameTimer.cpp), which notes the wall time from the program's launch (taken
// inside the virtual display, so the display's own start is not counted) to its first
// buffer swap, and the program's peak resident memory when it is ended, with what is
// resident at that moment (private memory and mapped files apart: the peak is often set by
// a load's passing buffers, and the files are mostly the software renderer's own code). Measured: the game
// itself (launch to the first drawn frame), the game's shell riding the first easy level
// for 600 frames (peak memory while riding) and X-Moto (Debian package xmoto, launch to its
// first frame; its time demo of one of its own levels for the peak). Prints the median of
// N runs (default 3) of each, with the count of runs that gave figures, and the ratios. A
// run without figures is tried again; a program that gives none in three tries fails the
// bench with its own output.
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

struct Launch {
  double firstSwapMs = -1.0;
  double peakMb = -1.0;
  // Resident when the program was ended: all, private memory and mapped files.
  double endMb = -1.0;
  double anonMb = -1.0;
  double fileMb = -1.0;
};

Launch runOnce(const std::string& command, const std::filesystem::path& dir, int frames) {
  const std::string log = (dir / "launch.txt").string();
  std::filesystem::remove(log);
  const std::string full =
      "xvfb-run -a -s '-screen 0 1280x720x24' env LD_PRELOAD=" RV_FRAMETIMER " RV_FRAME_SKIP=0 RV_FRAMES=" +
      std::to_string(frames) + " RV_FRAME_LOG=" + (dir / "frames.txt").string() + " RV_LAUNCH_LOG=" + log +
      " HOME=" + (dir / "home").string() + " XDG_DATA_HOME=" + (dir / "home").string() +
      " sh -c 'RV_LAUNCH_NS=$(date +%s%N) exec " + command + "' > " + (dir / "out.txt").string() + " 2>&1";
  const int rc = std::system(full.c_str());
  Launch l;
  std::ifstream in(log);
  std::string key;
  for (double v; in >> key >> v;) {
    if (key == "first_swap_ms") l.firstSwapMs = v;
    if (key == "peak_rss_kb") l.peakMb = v / 1024.0;
    if (key == "end_rss_kb") l.endMb = v / 1024.0;
    if (key == "end_anon_kb") l.anonMb = v / 1024.0;
    if (key == "end_file_kb") l.fileMb = v / 1024.0;
  }
  if (l.firstSwapMs < 0.0 || l.peakMb < 0.0)
    std::printf("  no figures from `%s` (exit status %d)\n", command.c_str(), rc);
  return l;
}

// One run, tried again while it gives no figures; failed is set after the last try.
Launch run(const std::string& name, const std::string& command, const std::filesystem::path& dir, int frames,
           bool& failed) {
  Launch l;
  if (failed) return l;
  int tries = 0;
  failed = !bench::withRetries(name, (dir / "out.txt").string(), [&] {
    // A start that failed half-way may leave files the next one cannot read (X-Moto's
    // database: "Unable to get xmDb version"): a try again starts from an empty profile.
    if (tries++ > 0) {
      std::filesystem::remove_all(dir / "home");
      std::filesystem::create_directories(dir / "home");
    }
    l = runOnce(command, dir, frames);
    return l.firstSwapMs >= 0.0 && l.peakMb >= 0.0;
  });
  return l;
}

double median(const std::vector<double>& v) { return bench::summarize(v).median; }

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool xmoto = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-xmoto") {
      xmoto = false;
    } else {
      std::fprintf(stderr, "usage: bench_startup [--runs N] [--no-xmoto]\n");
      return 2;
    }
  }
  const char* xmotoBinary = "/usr/games/xmoto";
  if (xmoto && !std::filesystem::exists(xmotoBinary)) {
    std::printf("X-Moto is not installed (Debian package xmoto): no yardstick\n");
    xmoto = false;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rv_bench_startup_" + std::to_string(::getpid()));
  std::vector<double> ourLaunch, ourPeak, ourRidePeak, theirLaunch, theirPeak;
  // Resident at the end of each ride: all, private, mapped files.
  std::vector<double> ourEnd, ourAnon, ourFile, theirEnd, theirAnon, theirFile;
  bool failed = false;
  for (int r = 0; r < runs && !failed; ++r) {
    // Every run starts from an empty profile, as a first start does.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "home");
    const Launch game = run("rallyvane", RV_GAME, dir, 2, failed);
    ourLaunch.push_back(game.firstSwapMs);
    ourPeak.push_back(game.peakMb);
    const Launch ride = run(
        "rallyvane ride", "env RV_FRAME_AFTER=RV_RIDING " + std::string(RV_FRAMES_RIDE) + " --level Levels/easy_01.dat",
        dir, 600, failed);
    ourRidePeak.push_back(ride.peakMb);
    ourEnd.push_back(ride.endMb);
    ourAnon.push_back(ride.anonMb);
    ourFile.push_back(ride.fileMb);
    if (xmoto) {
      theirLaunch.push_back(
          run("x-moto", std::string(xmotoBinary) + " --nowww --nosound --noLog -win -res 1280x720", dir, 2, failed)
              .firstSwapMs);
      const Launch demo =
          run("x-moto time demo",
              std::string(xmotoBinary) + " --nowww --nosound --noLog -win -res 1280x720 --timedemo --level _iL01_", dir,
              600, failed);
      theirPeak.push_back(demo.peakMb);
      theirEnd.push_back(demo.endMb);
      theirAnon.push_back(demo.anonMb);
      theirFile.push_back(demo.fileMb);
    }
    std::printf("run %d: game launch to first frame %.0f ms; peak memory riding %.0f MB", r + 1, game.firstSwapMs,
                ourRidePeak.back());
    if (xmoto) std::printf("; x-moto %.0f ms, %.0f MB", theirLaunch.back(), theirPeak.back());
    std::printf("\n");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  if (failed) return 1;
  std::printf("\nmedians of %zu runs at 1280x720 under Xvfb (Mesa software rendering)\n",
              bench::summarize(ourLaunch).count);
  std::printf("%-10s launch to first frame %.0f ms  peak memory riding %.0f MB\n", "rallyvane", median(ourLaunch),
              median(ourRidePeak));
  std::printf("%-10s resident at the end of the ride %.0f MB (private %.0f, files %.0f)\n", "", median(ourEnd),
              median(ourAnon), median(ourFile));
  if (xmoto) {
    std::printf("%-10s launch to first frame %.0f ms  peak memory riding %.0f MB\n", "x-moto", median(theirLaunch),
                median(theirPeak));
    std::printf("%-10s resident at the end of the ride %.0f MB (private %.0f, files %.0f)\n", "", median(theirEnd),
                median(theirAnon), median(theirFile));
    if (median(theirLaunch) > 0.0 && median(theirPeak) > 0.0)
      std::printf("ratios (rallyvane / x-moto): launch %.2f, memory %.2f\n", median(ourLaunch) / median(theirLaunch),
                  median(ourRidePeak) / median(theirPeak));
  }
  return median(ourLaunch) >= 0.0 ? 0 : 1;
}
