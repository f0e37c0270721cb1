// bench_levelload: the median time of loadLevel on a generated level of 300 box props in
// rows (static and loose ones), with the level's element and fixture counts.
//
//   bench_levelload [runs]     (default 31)
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/LevelLoader.h"
#include "platform/Paths.h"
#include "tests/game/world/GeneratedLevel.h"
#include "xt/base/Log.h"

int main(int argc, char** argv) {
  // Any argument that parses below 1, or not as a number (atoi gives 0), becomes one run, so the
  // sorted times are never empty.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;

  // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array and not a
  // string literal.
  char pattern[] = "/tmp/rv-bench-levelload-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string root = made;
  // The support and documents folders are redirected under the temporary root, which the end of
  // main removes.
  platform::setApplicationSupportDirOverride(root + "/support");
  platform::setDocumentsDirOverride(root + "/Documents");
  setGameLogSink([](const std::string&) {});

  // 300 props: three kinds of box, every fifth one loose (texture 4 on a crate kind).
  GeneratedLevel level;
  // Worked case: i = 10 gives type 41, x 1500, y 60 + 120*2 = 300, fourth value 15*3 = 45, and
  // texture 4 since 10 % 5 == 0.
  for (int i = 0; i < 300; ++i) {
    const std::int32_t type = 40 + i % 3;
    const float x = 150.0f * static_cast<float>(i);
    const float y = 60.0f + 120.0f * static_cast<float>(i % 4);
    level.elements.push_back({type, x, y, 15.0f * static_cast<float>(i % 7), i % 5 == 0 ? 4 : 0});
  }
  const std::string path = root + "/bench_level.dat";
  if (!writeGeneratedLevel(path, level)) {
    std::fprintf(stderr, "bench_levelload: could not write %s\n", path.c_str());
    return 1;
  }

  auto gd = std::make_unique<GameData>();
  b2World world(b2Vec2(0.0f, 0.0f));
  gd->setMyWorld(&world);
  gd->setActual_luid(1000);
  // Palette entries for the three prop types the loop places, with values 0.3, 0.4 and 0.5.
  for (std::int32_t uid : {40, 41, 42}) gd->le_objects_append(boxPaletteEntry(uid, 0.3f + 0.1f * (uid - 40)));

  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::int32_t result = loadLevel(*gd, WorldServices{}, path, true, true);
    const auto t1 = std::chrono::steady_clock::now();
    if (result != 0) {
      std::fprintf(stderr, "bench_levelload: loadLevel answered %d\n", result);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  // Sorted ascending, so the middle element is the median and front and back are min and max.
  std::sort(ms.begin(), ms.end());

  int fixtures = 0;
  // Bodies and fixtures are counted in the world as the last run left it.
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
  std::printf("loadLevel: median %.3f ms over %d runs (min %.3f, max %.3f); %d elements, %d bodies, %d fixtures\n",
              ms[ms.size() / 2], runs, ms.front(), ms.back(), gd->propCount(), world.GetBodyCount(), fixtures);

  // world is destroyed before gd, so gd is unhooked from it first.
  gd->setMyWorld(nullptr);
  // The error_code overload keeps a failed cleanup from throwing.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
