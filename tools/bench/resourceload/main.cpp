// bench_resourceload: the time of the full start-up resource load (effects and fonts, then
// every atlas and model) and the median time of one theme switch (leaving a theme for the
// menus, then loading the next theme with the next character), on a headless Mesa context
// over the generated resource tree. The sounds are the sound bank's and not timed here.
//
//   bench_resourceload [switches] [resource folder]     (default 30, the build's tree)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EglContext.h"
#include "render/ResourceContext.h"
#include "xt/FileSystem.h"
#include "xt/base/Log.h"
#include "xt/gl/GraphicsDevice.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int switches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  std::string data = argc > 2 ? argv[2] : RV_RESOURCES_DIR;
  if (data.empty() || data.back() != '/') data += '/';

  std::string error;
  EglContext* gl = EglContext::shared(64, 48, &error);
  if (!gl) {
    std::fprintf(stderr, "bench_resourceload: no OpenGL context through EGL: %s\n", error.c_str());
    return 1;
  }
  gl->activate();
  xt::GraphicsDeviceGLES2::defaultWidth = 64;
  xt::GraphicsDeviceGLES2::defaultHeight = 48;
  xt::GraphicsDeviceGLES2::init();
  int errors = 0;
  setGameLogSink([&](const std::string& line) { errors += line.find("[ERROR]") != std::string::npos; });

  xt::IOSFileSystem files;
  auto context = std::make_unique<ResourceContext>(files);
  const std::string root = std::filesystem::path(data).parent_path().parent_path().string();
  context->setDirectories({"/tmp", "/tmp/Data/", data, root + "/myResourcesMAC/"});

  const auto t0 = std::chrono::steady_clock::now();
  context->createResourceManagers();
  const int32_t queue = context->renderQueue->init(context->resourceManager.get(), data.c_str());
  const bool loaded = context->loadResources();
  const double startUp = msSince(t0);
  bool themesLoaded = context->loadThemeResources(0, 0);

  std::vector<double> ms;
  for (int i = 1; i <= switches; ++i) {
    const auto t1 = std::chrono::steady_clock::now();
    context->unloadThemeResources(context->loadedTheme());
    themesLoaded = context->loadThemeResources(i % kThemeCount, i % kCharacterCount) && themesLoaded;
    ms.push_back(msSince(t1));
  }
  std::sort(ms.begin(), ms.end());
  const size_t failed = context->failedResources.size();
  context->renderQueue->shutdown();
  context.reset();
  setGameLogSink(nullptr);

  std::printf("start-up load: %.1f ms (render queue %d, loadResources %s)\n", startUp, queue,
              loaded ? "true" : "false");
  std::printf("theme switch: median %.2f ms over %d switches (min %.2f, max %.2f)\n", ms[ms.size() / 2], switches,
              ms.front(), ms.back());
  std::printf("%zu resources missing from the tree, %d error lines%s\n", failed, errors,
              themesLoaded ? "" : ", a theme failed to load");
  xt::GraphicsDeviceGLES2::resetDevice();
  return themesLoaded ? 0 : 1;
}
