#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"

namespace platform {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// SDL's idea of the display's scale: its DPI against the 96 of an ordinary screen. One
// when SDL cannot tell.
float readDisplayScale() {
  float ddpi = 0.0f, hdpi = 0.0f, vdpi = 0.0f;
  if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || !(hdpi > 0.0f)) return 1.0f;
  return std::max(1.0f, std::round(hdpi / 96.0f));
}

void setAttributes(bool multisample) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

// The current context's GL_RENDERER, read through SDL so this layer links no GL itself.
const char* rendererName() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

std::int32_t attribute(SDL_GLattr attr) {
  int value = 0;
  return SDL_GL_GetAttribute(attr, &value) == 0 ? value : 0;
}

}  // namespace

bool isSoftwareRenderer(const char* rendererName) {
  if (rendererName == nullptr) return false;
  const std::string name(rendererName);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
}

std::string displayMissing(const char* display, const char* waylandDisplay, const char* videoDriver) {
  auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  if (set(videoDriver) || set(display) || set(waylandDisplay)) return {};
  return "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so there is no desktop to open the game's "
         "window on. Start the game from a desktop session (or over ssh with X forwarding).";
}

bool videoDriverNamed(const char* videoDriver, const std::string& driver) {
  if (videoDriver == nullptr) return false;
  const std::string names(videoDriver);
  std::size_t from = 0;
  while (from <= names.size()) {
    const std::size_t comma = std::min(names.find(',', from), names.size());
    if (names.compare(from, comma - from, driver) == 0) return true;
    from = comma + 1;
  }
  return false;
}

WindowSize fitWindowSize(WindowSize wanted, WindowSize usable, std::int32_t frameHeight) {
  if (usable.width <= 0 || usable.height <= 0 || wanted.width <= 0 || wanted.height <= 0) return wanted;
  const double roomW = usable.width;
  const double roomH = std::max(1, usable.height - std::max(0, frameHeight));
  const double k = std::min({1.0, roomW / wanted.width, roomH / wanted.height});
  WindowSize out{static_cast<std::int32_t>(wanted.width * k), static_cast<std::int32_t>(wanted.height * k)};
  // Not below the smallest window the screens are whole in, unless the desktop is smaller.
  out.width = std::max(out.width, std::min(kMinimumWindowWidth, usable.width));
  out.height = std::max(out.height, std::min(kMinimumWindowHeight, static_cast<std::int32_t>(roomH)));
  return out;
}

namespace {

// The usable area of the display the window is on (or of the first display): the desktop
// without its panels; 0 x 0 when the video driver cannot tell.
WindowSize usableArea(SDL_Window* window) {
  const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(display, &r) != 0) return {};
  return {r.w, r.h};
}

// The height the window manager's frame adds (its title bar); 0 where there is no window
// manager to ask (a bare X server, as the tests' virtual one), whose windows have no frame.
std::int32_t frameHeightOf(SDL_Window* window) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!window || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return 0;
  return std::max(0, top) + std::max(0, bottom);
}

// Shrinks the window, when it is not full screen, until it and its frame fit the usable
// area, and centres it again.
void fitToDesktop(SDL_Window* window) {
  int cw = 0, ch = 0;
  SDL_GetWindowSize(window, &cw, &ch);
  const WindowSize size = fitWindowSize({cw, ch}, usableArea(window), frameHeightOf(window));
  if (size.width == cw && size.height == ch) return;
  SDL_SetWindowSize(window, size.width, size.height);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// The X display and the window's own X id; null where the window is not on X (Wayland).
struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

X11Window x11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// Whether the root window's _NET_SUPPORTED (the window manager's list of what it does)
// holds `feature`.
bool managerSupports(Display* display, ::Window root, const char* feature) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom wanted = XInternAtom(display, feature, True);
  if (supported == None || wanted == None) return false;
  bool found = false;
  long offset = 0;
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, supported, offset, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success) {
      return false;
    }
    if (data && type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    if (data) XFree(data);
    if (found || after == 0 || count == 0) return found;
    offset += static_cast<long>(count);
  }
}

}  // namespace

bool windowManagerDoesFullscreen(SDL_Window* window) {
  const X11Window x = x11Of(window);
  // Elsewhere (Wayland) the compositor is always there to carry it out.
  if (!x.display) return true;
  // A running window manager holds the WM_Sn selection of its screen (the hold goes with
  // its connection, so one that has ended leaves nothing behind), and one that makes
  // windows full screen lists _NET_WM_STATE_FULLSCREEN among what it supports.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.display, x.window, &attributes)) return false;
  const int screen = XScreenNumberOfScreen(attributes.screen);
  const std::string selection = "WM_S" + std::to_string(screen);
  const Atom wmSelection = XInternAtom(x.display, selection.c_str(), False);
  if (XGetSelectionOwner(x.display, wmSelection) == None) return false;
  return managerSupports(x.display, RootWindow(x.display, screen), "_NET_WM_STATE_FULLSCREEN");
}

std::shared_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& what) -> std::shared_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  const char* videoDriver = std::getenv("SDL_VIDEODRIVER");
  if (const std::string missing = displayMissing(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), videoDriver);
      !missing.empty()) {
    if (error) *error = missing;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("No OpenGL pixel format: SDL video");
  // Where no display answers, SDL goes on to the drivers that draw into memory only.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !videoDriverNamed(videoDriver, driver)) {
    if (error) {
      *error = "No display: no X or Wayland display answered, and SDL's \"" + driver +
               "\" video driver shows nothing. Set SDL_VIDEODRIVER=" + driver + " to run without a display on purpose.";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::shared_ptr<Window> w(new Window());
  w->display_scale_ = readDisplayScale();

  // Full screen is asked for once the window exists, when it is known whether a window
  // manager will carry it out (or the game must cover the screen itself).
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  // Multisampling costs four times the fill on a scaled display for little gain, so only an
  // ordinary screen asks for it, and a driver without it gets a window without. A renderer
  // that draws on the processor pays for every sample in frame time (more than twice the
  // frame), so there the game keeps its frame rate and gives up the smoothed edges.
  // Which renderer it is shows only once a context exists, and a software one takes a
  // quarter of a second to make one: the first window is the plain one, made hidden. It is
  // kept when the renderer turns out to be software (or multisampling is not wanted);
  // otherwise a hardware driver, quick to make contexts, gets the multisampled window.
  auto openOne = [&](bool multisample, Uint32 extra) {
    setAttributes(multisample);
    // The frame is not known before the window is shown; it is fitted again once it is.
    const WindowSize size = fitWindowSize({config.width, config.height}, usableArea(nullptr), 0);
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                  size.height, flags | extra);
    if (w->window_) SDL_SetWindowMinimumSize(w->window_, kMinimumWindowWidth, kMinimumWindowHeight);
    if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
    return w->window_ && w->context_;
  };
  auto closeOne = [&] {
    if (w->context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w->context_));
    w->context_ = nullptr;
    if (w->window_) SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  };
  const bool wantMultisample = w->display_scale_ <= 1.0f;
  if (!openOne(false, 0)) {
    closeOne();
  } else if (wantMultisample && !isSoftwareRenderer(rendererName())) {
    closeOne();
    if (!openOne(true, 0)) {
      closeOne();
      openOne(false, 0);
    }
  }
  if (!w->window_ || !w->context_) {
    auto result = fail("No OpenGL pixel format: OpenGL 2.1 window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
  }
  // Made full screen while still hidden: a window manager then maps it full screen at once.
  const bool fullscreen = config.fullscreen && w->setFullscreen(true);
  SDL_ShowWindow(w->window_);
  if (!fullscreen) fitToDesktop(w->window_);
  // The text fields take SDL's text input (what the layout typed); SDL starts it on a
  // desktop by itself, but not everywhere.
  SDL_StartTextInput();
  w->readSize();
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->surface_.swapIntervalSet = SDL_GL_SetSwapInterval(1) == 0;
  w->surface_.red = attribute(SDL_GL_RED_SIZE);
  w->surface_.green = attribute(SDL_GL_GREEN_SIZE);
  w->surface_.blue = attribute(SDL_GL_BLUE_SIZE);
  w->surface_.depth = attribute(SDL_GL_DEPTH_SIZE);
  w->surface_.stencil = attribute(SDL_GL_STENCIL_SIZE);
  w->surface_.sampleBuffers = attribute(SDL_GL_MULTISAMPLEBUFFERS);
  w->surface_.samples = attribute(SDL_GL_MULTISAMPLESAMPLES);
  w->surface_.doubleBuffer = attribute(SDL_GL_DOUBLEBUFFER) != 0;
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  // The game has one window: its end is SDL's end.
  SDL_Quit();
}

void* Window::glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void Window::requestQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  const double now = monotonicSeconds();
  // A driver that waits for the display keeps swaps 1/60 s apart by itself and nothing is
  // slept here. One that returns at once (no vertical sync, as on a virtual display) is
  // paced to 60 frames a second so the game does not spin. After a long stall a fresh
  // rhythm starts rather than rushing to catch up.
  if (next_frame_ < now - kFrameSeconds) next_frame_ = now;
  if (next_frame_ > now) sleepSeconds(next_frame_ - now);
  next_frame_ = std::max(next_frame_, now) + kFrameSeconds;
}

void Window::pumpEvents(Input& input, std::vector<InputEvent>& events, WindowRequests& requests) {
  readSize();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        requests.quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) requests.resized = true;
        requests.redraw = true;
        input.translate(event, height(), events);
        break;
      case SDL_KEYDOWN:
        // The desktop's own shortcuts, which the game never sees: Ctrl+Q quits as the
        // application menu's Quit does, F11 switches full screen.
        if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL) && !event.key.repeat) {
          requests.quit = true;
          break;
        }
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
          requests.toggleFullscreen = true;
          break;
        }
        input.translate(event, height(), events);
        break;
      default:
        input.translate(event, height(), events);
        break;
    }
  }
}

void Window::readSize() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    // One round trip a frame: the server's answer comes after every request made so far,
    // SDL's resizes included.
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) {
      size_ = {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
      return;
    }
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  size_ = {w, h};
}

std::int32_t Window::originX() const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  return x;
}

std::int32_t Window::originY() const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  return y;
}

bool Window::setFullscreen(bool on) {
  if (on == fullscreen_) return true;
  if (on && !windowManagerDoesFullscreen(window_)) {
    // No window manager to carry the request out (a bare X server, or one too simple):
    // the window itself is laid over the whole display, without a frame, and goes back to
    // its place and size after.
    SDL_Rect bounds{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    covering_ = true;
  } else if (!on && covering_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_ = false;
  } else {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  }
  fullscreen_ = on;
  // Back in a window: one that, with its title bar, fits the desktop's usable area, so the
  // card strip at the bottom is not left under the panel or past the screen's edge.
  if (!on) fitToDesktop(window_);
  readSize();
  return true;
}

}  // namespace platform
