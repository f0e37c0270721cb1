#pragma once
// What the picture-taking tools that run the whole game shell share: one "ok:" or "FAIL:"
// line per check, counted for the exit status; the shell's options on a virtual clock in a
// window; and a shot of the next frame written as a PNG.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tools/screenshot/Capture.h"

namespace shot {

class Checks {
 public:
  void operator()(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) ++failures_;
  }
  int exitStatus() const { return failures_ == 0 ? 0 : 1; }

 private:
  int failures_ = 0;
};

// A window (not the full screen) whose frames run on `clock`.
inline GameShell::Options windowedOnClock(platform::ManualClock& clock) {
  GameShell::Options options;
  options.clock = &clock;
  options.window.fullscreen = false;
  return options;
}

// Draws the frame and writes it to `folder`/`name`; the picture, for further checks.
inline Image shootFrame(GameShell& shell, const std::string& folder, const std::string& name, Checks& check) {
  shell.renderer()->render();
  Image image = readBackBuffer(shell.window()->width(), shell.window()->height());
  const std::string path = (std::filesystem::path(folder) / name).string();
  check(writePng(path, image), "wrote " + path);
  return image;
}

// The same, checked to be a picture rather than a screen of one colour.
inline Image shootPicture(GameShell& shell, const std::string& folder, const std::string& name, Checks& check) {
  Image image = shootFrame(shell, folder, name, check);
  check(distinctColours(image) > 100, name + " is a picture, not a plain screen");
  return image;
}

}  // namespace shot
