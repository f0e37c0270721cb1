// bench_levelsave: saveLevel of a level of 300 placed objects, as the editor calls it after
// every edit (level file only) and as the share step calls it (level file, thumbnail of a
// 1024x768 frame read back from a Mesa context through EGL, archive). Prints the median and
// the 95th percentile of each, and the thumbnail's parts.
//
//   bench_levelsave [runs]     (default 101)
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
#include "game/state/GameLog.h"
#include "game/world/ElementStore.h"
#include "game/world/WorldResources.h"
#include "platform/Paths.h"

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
  const WorldResources resources;

  const Figures level = measure(runs, [&] { return editor::saveLevel(*gd, resources, false, false).ok(); });
  const auto bytes = std::filesystem::file_size(editor::levelSavePath(1, "dat"));
  std::printf("saveLevel(NO, NO), 300 elements: median %.3f ms, p95 %.3f ms over %d runs (%ju bytes)\n", level.median,
              level.p95, runs, static_cast<std::uintmax_t>(bytes));

  std::string error;
  EglContext* context = EglContext::shared(kWidth, kHeight, &error);
  if (!context) {
    std::printf("share set: no GL context (%s)\n", error.c_str());
    return 0;
  }
  context->activate();
  xt::gl.glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
  xt::gl.glClear(GL_COLOR_BUFFER_BIT);

  const Figures share = measure(runs, [&] { return editor::saveLevel(*gd, resources, true, true).ok(); });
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
