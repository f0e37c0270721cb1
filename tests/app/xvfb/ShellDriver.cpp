// Drives the game's own shell (window, renderer, frame loop, quit) on a virtual display
// with a virtual clock that advances 0.05 s per frame, asks it to quit after 60 ticks the
// way closing the window does, writes a screenshot of a frame, and checks what
// start-up and the quit left behind. Run under xvfb-run; argument: the screenshot path.
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/Rallyvane.h"
#include "xt/gl/GLFunctions.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// The frame as the renderer draws it, read back before it is shown (reading a
// multisampled front buffer answers black on this driver).
bool writeFrame(const std::string& path, int width, int height, unsigned char centre[4]) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
  xt::gl.glReadBuffer(GL_BACK);
  xt::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  xt::gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const std::size_t mid = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
  for (int k = 0; k < 4; ++k) centre[k] = pixels[mid + k];
  // GL's rows run bottom up; the picture's top down.
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shot = argc > 1 ? argv[1] : "shell_driver.png";
  platform::ManualClock clock;
  GameShell::Options options;
  options.clock = &clock;
  int stencil = -1;
  bool shotWritten = false;
  unsigned char centre[4] = {};
  std::int64_t ticksAtQuitRequest = -1;
  options.afterFrame = [&](GameShell& shell) {
    clock.t += 0.05;
    stencil = shell.window()->surface().stencil;
    if (!shotWritten && shell.frameLoop()->ticks() >= 30) {
      shell.renderer()->render();
      shotWritten = writeFrame(shot, shell.window()->width(), shell.window()->height(), centre);
    }
    if (ticksAtQuitRequest < 0 && shell.frameLoop()->ticks() >= 60) {
      ticksAtQuitRequest = shell.frameLoop()->ticks();
      platform::Window::requestQuit();
    }
  };

  // A first run, in folders of its own.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("rv_shell_driver_" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  platform::setApplicationSupportDirOverride(data.string());
  platform::setDocumentsDirOverride((data / "Documents").string());

  // The driver checks the shell: it runs without loading resources, which have tests of
  // their own (the real binary's test loads them for real).
  NullRallyvane noResources;
  options.services.resources = &noResources;
  GameData& gd = GameData::instance();
  GameShell shell(gd, options);
  const int rc = shell.run();

  check(rc == 0, "the shell quit cleanly");
  check(stencil >= 8, "stencil buffer of " + std::to_string(stencil) + " bits");
  check(ticksAtQuitRequest >= 60 && ticksAtQuitRequest <= 61, "60 ticks before the quit request");
  check(gd.gameStarted(), "start-up reached the game");
  check(gd.le_objects_size() == 49, "the palette holds " + std::to_string(gd.le_objects_size()) + " entries");
  check(gd.shutting_down(), "drawing is off after the quit");
  check(gd.screen_max_x() > 0 && gd.touch_max_x() == gd.screen_max_y(), "the screen size reached the game");
  check(std::filesystem::exists(GameData::userPrefsPath()), "preferences saved");
  check(gd.myWorld() == nullptr, "the world went with the renderer");
  check(shotWritten, "screenshot written to " + shot);
  // Nothing is drawn yet but the cleared screen, in the colour of a running game.
  check(centre[0] == 26 && centre[1] == 31 && centre[2] == 41,
        "the frame is cleared to the game's colour (" + std::to_string(centre[0]) + ", " + std::to_string(centre[1]) +
            ", " + std::to_string(centre[2]) + ")");
  std::filesystem::remove_all(data);
  return failures == 0 ? 0 : 1;
}
