#pragma once
// The game's one window with its OpenGL context, on SDL2: a compatibility GL 2.1 context,
// double-buffered, 16-bit depth, 8-bit stencil, and four-sample multisampling when the
// display is not scaled and the driver offers it. The game always starts borderless full
// screen (with no window manager to do it, by covering the display itself) and draws in step
// with the display (swap interval 1).
//
// Used only on the game thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"

struct SDL_Window;

namespace platform {

// The smallest window the game allows: every screen is whole down to it (the screens are
// laid out on the height, and their widest row, the card strip, needs 4:3).
inline constexpr std::int32_t kMinimumWindowWidth = 800;
inline constexpr std::int32_t kMinimumWindowHeight = 600;

struct WindowSize {
  std::int32_t width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size of the window, asked for as `wanted`, on a desktop whose usable area (without its
// panels) is `usable`, the window's frame taking `frameHeight` more (its title bar): the
// wanted size when it fits, else shrunk (keeping its shape) until window and frame fit,
// never below the minimum unless the desktop itself is smaller. A usable area that is not
// known (not positive) leaves the wanted size.
WindowSize fitWindowSize(WindowSize wanted, WindowSize usable, std::int32_t frameHeight);

struct WindowConfig {
  std::string title = "Rallyvane";
  bool fullscreen = true;  // borderless over the whole display
  // The size of the window when it is not full screen.
  std::int32_t width = 1280;
  std::int32_t height = 800;
};

// What the driver actually gave us.
struct GLSurfaceInfo {
  std::int32_t red = 0, green = 0, blue = 0, depth = 0, stencil = 0;
  std::int32_t sampleBuffers = 0, samples = 0;
  bool doubleBuffer = false;
  bool swapIntervalSet = false;  // the driver took swap interval 1
};

// What the window system asked of the game since the last pump, besides input.
struct WindowRequests {
  bool quit = false;              // the window was closed, the session ends, or Ctrl+Q
  bool resized = false;           // the window's size changed
  bool toggleFullscreen = false;  // F11
  bool redraw = false;            // shown, uncovered, resized or otherwise changed: draw it again
};

// Why the game has no display to open its window on, from its environment (DISPLAY,
// WAYLAND_DISPLAY, SDL_VIDEODRIVER; null or empty for unset); empty when it may well have
// one. Outside a desktop session (over ssh, from a service) SDL would otherwise fall back to
// a driver that shows nothing, and the game would run for nobody. A driver named in
// SDL_VIDEODRIVER is taken as asked, whatever the rest says.
std::string displayMissing(const char* display, const char* waylandDisplay, const char* videoDriver);

// Whether SDL_VIDEODRIVER (a driver's name, or several separated by commas) names `driver`.
bool videoDriverNamed(const char* videoDriver, const std::string& driver);

// Whether the window system carries out a full-screen request for `window`: on X, only a
// running window manager that supports _NET_WM_STATE_FULLSCREEN does; without one the
// request is never answered and the game covers the screen itself.
bool windowManagerDoesFullscreen(SDL_Window* window);

// True for the renderers that draw on the processor (Mesa's llvmpipe, softpipe and swrast),
// where multisampling multiplies the cost of every frame.
bool isSoftwareRenderer(const char* rendererName);

class Window {
 public:
  // Opens the window and makes its context current. Null, with the reason in `error`,
  // when there is no display (see displayMissing; SDL's offscreen and dummy drivers count
  // as none unless SDL_VIDEODRIVER names them), or SDL's video or a GL 2.1 context cannot
  // be had.
  static std::shared_ptr<Window> open(const WindowConfig& config, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The address of a GL entry point of the current context, for the engine's table.
  static void* glProcAddress(const char* name);
  // Asks the game to quit the way closing the window does; safe from any thread.
  static void requestQuit();

  void makeCurrent();
  // Shows the frame drawn. When the driver does not wait for the display (no vertical
  // sync, as on a virtual display), sleeps to the next 1/60 s so the game does not spin.
  void swap();

  // Reads every pending event. Keyboard, mouse and focus changes go through `input` into
  // `events`; what concerns the window itself is answered in `requests`. The window's size
  // is read afresh first.
  void pumpEvents(Input& input, std::vector<InputEvent>& events, WindowRequests& requests);

  // The size of the window's drawable in pixels (the window's points: the game asks for no
  // high-density back buffer), as the window system holds it when last read. SDL's own
  // record is not enough: without a window manager a full-screen request is never carried
  // out, yet SDL then gives the screen's size for a window that kept its own.
  std::int32_t width() const { return size_.width; }
  std::int32_t height() const { return size_.height; }
  WindowSize size() const { return size_; }
  // Position of the window.
  std::int32_t originX() const;
  std::int32_t originY() const;

  bool isFullscreen() const { return fullscreen_; }
  // Switches between borderless full screen and the window; false when it failed (the
  // window stays as it was). Where no window manager carries full screen out, the window is
  // laid over the display's bounds itself, and put back where it was, at its size, after.
  bool setFullscreen(bool on);

  const GLSurfaceInfo& surface() const { return surface_; }
  // Display scale (1 on an ordinary screen), as read when the window opened.
  float displayScale() const { return display_scale_; }

 private:
  Window() = default;

  // Reads the drawable's size from the window system.
  void readSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  WindowSize size_;
  bool fullscreen_ = false;
  // Full screen made by the game itself (no window manager carried it out), and the
  // window's place and size before, to go back to.
  bool covering_ = false;
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;
  GLSurfaceInfo surface_;
  float display_scale_ = 1.0f;
  double next_frame_ = 0.0;
};

}  // namespace platform
