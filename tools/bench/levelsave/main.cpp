// bench_levelsave: saveLevel of a level of 300 placed objects, as the editor calls it after
// every edit (level file only) and as the share step calls it (level file, thumbnail of a
// 1024x768 frame read back from a Mesa context through EGL, archive). Prints the median and
// the 95th percentile of each, and the parts of both.
//
// The per-edit save is measured twice: what the game thread pays for it (the level turned
// into the file's bytes and handed to the background writer, saves following each other as
// in a drag) and what one safe write costs the writer (waited for after each save), with
// that write taken apart: serialising, writing the temporary file, its fsync, the rename,
// the folder's fsync.
//
//   bench_levelsave [runs]     (default 101)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EglContext.h"
#include "editor/LevelSave.h"
#include "editor/Thumbnail.h"
#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFileWriter.h"
#include "game/world/WorldServices.h"
#include "platform/Paths.h"
#include "platform/PlistFile.h"
#include "xt/base/Log.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Figures {
  double median = 0, p95 = 0;
};

Figures measure(int runs, const std::function<bool()>& work) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!work()) {
      std::fprintf(stderr, "bench_levelsave: a run failed\n");
      std::exit(1);
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// One safe write of the level file done by hand, step by step, timed per step (ms).
struct WriteParts {
  std::vector<double> serialise, write, fsync, rename, folderSync;
};

bool timedWrite(const GameData& gd, const WorldResources& resources, const std::string& folder, WriteParts& parts) {
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  auto t = Clock::now();
  std::string xml;
  if (!platform::plistToXml(editor::levelFileDictionary(gd, resources, 2147483647), xml)) return false;
  parts.serialise.push_back(since(t));
  const std::string path = folder + "/parts.dat", tmp = folder + "/.parts.dat.tmp";
  t = Clock::now();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
  parts.write.push_back(since(t));
  t = Clock::now();
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  parts.fsync.push_back(since(t));
  t = Clock::now();
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  parts.rename.push_back(since(t));
  t = Clock::now();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  parts.folderSync.push_back(since(t));
  return ok;
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
  char pattern[] = "/tmp/rv-bench-levelsave-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string root = made;
  platform::setDocumentsDirOverride(root + "/Documents");
  setGameLogSink([](const std::string&) {});

  auto gd = std::make_unique<GameData>();
  for (int i = 0; i < 300; ++i) {
    auto e = std::make_shared<myElement>();
    e->type = i == 0 ? 7 : i == 299 ? 8 : 40 + i % 12;
    e->name = "le_object";
    e->setTranslation(150.0f * static_cast<float>(i) + 0.25f, 60.0f + 12.5f * static_cast<float>(i % 9), 0.0f);
    e->angle = 7.5f * static_cast<float>(i % 48);
    e->texture_id = i % 5;
    e->mirrored = i % 2 == 1;
    addElement(*gd, e);
  }
  gd->setLevelName("Bench level");
  gd->setEditlevel_creator("bench");
  gd->setScreen_max_x(kWidth);
  gd->setScreen_max_y(kHeight);
  save_slot_info slot;
  slot.used = true;
  slot.save_file_id = 1;
  slot.creator_best_time = 2147483647;
  gd->save_slots_append(slot);
  gd->setActual_les(0);
  // The folders and light every new level starts from; nothing is loaded.
  WorldResources resources;
  // The game's background writer, as the shell hands it to the editor.
  LevelFileWriter writer;
  WorldServices world;
  world.worldResources = &resources;
  world.levelFileWriter = &writer;

  // As in a drag: one save after another, the writer catching up behind. The game thread's
  // own CPU time is counted too: on a loaded machine the wall clock mostly measures waiting
  // for a core.
  std::vector<double> cpu;
  const Figures level = measure(runs, [&] {
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    const bool ok = editor::saveLevel(*gd, world, false, false).ok();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    cpu.push_back(1e3 * static_cast<double>(t1.tv_sec - t0.tv_sec) +
                  1e-6 * static_cast<double>(t1.tv_nsec - t0.tv_nsec));
    return ok;
  });
  if (!world.finishLevelWrites()) {
    std::fprintf(stderr, "bench_levelsave: the writer failed\n");
    return 1;
  }
  const auto bytes = std::filesystem::file_size(editor::levelSavePath(1, "dat"));
  std::printf(
      "saveLevel(NO, NO), 300 elements, game thread: median %.3f ms, p95 %.3f ms over %d runs (%ju bytes); its "
      "CPU time median %.3f ms\n",
      level.median, level.p95, runs, static_cast<std::uintmax_t>(bytes), medianOf(cpu));
  // Each save waited for until it is on disk: the writer's cost of one file.
  const Figures written =
      measure(runs, [&] { return editor::saveLevel(*gd, world, false, false).ok() && world.finishLevelWrites(); });
  std::printf(
      "  saved and written (temp file, fsync, rename, folder fsync): median %.3f ms, p95 %.3f ms: the writer "
      "keeps up with %.0f saves a second\n",
      written.median, written.p95, written.median > 0.0 ? 1000.0 / written.median : 0.0);
  WriteParts parts;
  for (int r = 0; r < runs; ++r) {
    if (!timedWrite(*gd, resources, root + "/Documents", parts)) {
      std::fprintf(stderr, "bench_levelsave: a timed write failed\n");
      return 1;
    }
  }
  std::printf(
      "  its parts (medians): serialising %.3f ms, write %.3f ms, fsync %.3f ms, rename %.3f ms, folder fsync "
      "%.3f ms\n",
      medianOf(parts.serialise), medianOf(parts.write), medianOf(parts.fsync), medianOf(parts.rename),
      medianOf(parts.folderSync));

  std::string error;
  EglContext* context = EglContext::shared(kWidth, kHeight, &error);
  if (!context) {
    std::printf("share set: no GL context (%s)\n", error.c_str());
    return 0;
  }
  context->activate();
  xt::gl.glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
  xt::gl.glClear(GL_COLOR_BUFFER_BIT);

  const Figures share = measure(runs, [&] { return editor::saveLevel(*gd, world, true, true).ok(); });
  std::printf("share set (level file + %dx%d thumbnail + archive): median %.3f ms, p95 %.3f ms over %d runs\n", kWidth,
              kHeight, share.median, share.p95, runs);

  std::vector<std::uint8_t> frame;
  const Figures readBack = measure(runs, [&] { return editor::readFrame(kWidth, kHeight, frame); });
  std::vector<std::uint8_t> rgb;
  const Figures scale = measure(runs, [&] {
    rgb = editor::thumbnailPixels(frame.data(), kWidth, kHeight);
    return !rgb.empty();
  });
  std::vector<std::uint8_t> jpeg;
  const Figures encode = measure(runs, [&] { return editor::encodeJpeg(rgb, 320, 240, 90, jpeg); });
  std::printf("  thumbnail parts: read-back median %.3f ms, Lanczos-3 scale %.3f ms, JPEG %.3f ms (%zu bytes)\n",
              readBack.median, scale.median, encode.median, jpeg.size());

  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
