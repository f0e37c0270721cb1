#include "app/GameShell.h"

#include "render/ToolGLBridge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/FrameLoop.h"
#include "app/GameAudio.h"
#include "app/OpenGLRenderer.h"
#include "app/StillFrames.h"
#include "app/TestChannel.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "platform/Crypto.h"
#include "platform/Heap.h"
#include "platform/Input.h"
#include "platform/LocalGameService.h"
#include "platform/MainQueue.h"
#include "platform/SystemShell.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"

namespace {

// What the player sees, in one line: the screen (the game state), its tab and the panels open
// over it.
std::string screenShown(const GameData& gd) {
  std::string s = "game state " + std::to_string(gd.game_state()) + ", tab " + std::to_string(gd.menu_levels_tab());
  const std::pair<bool, const char*> panels[] = {
      {gd.settings_menu_on(), "settings"},  {gd.configuration_on(), "keys"},       {gd.statistics_on(), "statistics"},
      {gd.about_on(), "credits"},           {gd.ui_alert_on(), "alert"},           {gd.character_menu_on(), "riders"},
      {gd.le_sharing_menu_on(), "sharing"}, {gd.le_download_menu_on(), "download"}};
  for (const auto& [on, name] : panels) {
    if (on) s += std::string(", ") + name;
  }
  return s;
}

}  // namespace

// What the frame loop drives: the renderer's tick, and a drawing shown in the window.
class GameShell::View final : public FrameLoop::Target {
 public:
  View(GameData& gd, OpenGLRenderer& renderer, platform::Window& window, const LayoutFit& fit,
       ScaledLayoutFrame& scaled)
      : gd_(gd), renderer_(renderer), window_(window), fit_(fit), scaled_(scaled) {}
  bool update() override {
    if (beforeTick) beforeTick();
    return renderer_.update();
  }
  // Run right before each tick (the input it is to see).
  std::function<void()> beforeTick;
  // With a test's channel (or a driver's say): whether the frame now ending is looked at. On a software
  // rasteriser a drawing is most of a frame's time, and a test runs hundreds of frames
  // through to the one it waits for; the drawing has no say in what the ticks do. In a
  // player's game: whether it shows anything the last drawing did not (StillFrames).
  std::function<bool()> lookedAt;
  // Frames drawn into the window so far.
  std::int64_t drawings() const { return drawings_; }
  void draw() override {
    if (lookedAt && renderer_.loaded()) {
      // What the window shows is what the channel's waits read: kept at every frame's
      // end, drawn or not; the frame a wait ends on is drawn before its answer goes out.
      logWhatIsShown();
      if (lookedAt()) drawNow();
      return;
    }
    drawNow();
    logWhatIsShown();
  }

 private:
  void drawNow() {
    ++drawings_;
    window_.makeCurrent();
    const bool scaled = scaled_.begin(fit_);
    renderer_.render();
    if (scaled) scaled_.end(fit_, window_.size());
    window_.swap();
  }

  // Whoever drives the game from outside (the whole-game scripts, a player's bug report)
  // can tell from the log when a screen, a fade's end or an alert has reached the window,
  // rather than guess how long a loaded machine takes to draw it. Two lines, each written
  // when it changes: "Screen shown" names the screen, its tab and its open panels; "Shown"
  // the state with its fades, the finish screen at rest and an alert's title.
  void logWhatIsShown() {
    std::string screen = screenShown(gd_);
    if (screen != screen_) {
      screen_ = std::move(screen);
      gameLog("[INFO] Screen shown: %s.", screen_.c_str());
    }
    if (!renderer_.loaded()) return;
    Shown now;
    now.state = gd_.game_state();
    now.fading = gd_.fade_in() || gd_.fade_out();
    // The race's finish flag outlives the race (the level list behind it still has it).
    now.finished =
        now.state == kStateRiding && gd_.isFinished() && gd_.game_finished_timer() >= kFinishedScreenAtRestTick;
    now.settings = gd_.settings_menu_on();
    now.sharing = (now.state == kStateEditorMenu || now.state == kStateSharing) && gd_.le_sharing_menu_on();
    now.alert = gd_.ui_alert_on();
    if (shown_ && *shown_ == now) return;
    shown_ = now;
    shown_text_ = "game_state " + std::to_string(now.state) + (now.fading ? ", fading" : "") +
                  (now.finished ? ", finished" : "") + (now.settings ? ", settings" : "") +
                  (now.sharing ? ", sharing" : "") + (now.alert ? ", alert " + gd_.ui_alert_title() : "") + ".";
    gameLog("[INFO] Shown: %s", shown_text_.c_str());
  }

 public:
  // The last "Shown" line's text ("game_state 5, finished."); empty before start-up ends.
  const std::string& shownText() const { return shown_text_; }

 private:
  // The level-finished screen has faded in by its 16th tick and awarded its last star by its
  // 45th: from here on it stands still.
  static constexpr std::int32_t kFinishedScreenAtRestTick = 60;

  struct Shown {
    int state = 0;
    bool fading = false;
    bool finished = false;  // the level-finished screen at rest
    bool settings = false;
    bool sharing = false;  // the level menu's sharing steps
    bool alert = false;
    bool operator==(const Shown&) const = default;
  };

  GameData& gd_;
  OpenGLRenderer& renderer_;
  platform::Window& window_;
  const LayoutFit& fit_;
  ScaledLayoutFrame& scaled_;
  std::optional<Shown> shown_;
  std::string shown_text_;
  std::string screen_;
  std::int64_t drawings_ = 0;
};

GameShell::GameShell(GameData& gd, Options options) : gd_(gd), options_(std::move(options)) {}

GameShell::~GameShell() = default;

void GameShell::reshape() {
  fit_ = layoutForWindow(window_->size());
  if (fit_.scale != 1.0f) {
    gameLog(
        "[INFO] The window is %dx%d, below the smallest the screens are whole in: they are laid out at %dx%d "
        "and scaled down.",
        window_->width(), window_->height(), fit_.layout.width, fit_.layout.height);
  }
  renderer_->resizeWithWidth(fit_.layout.width, fit_.layout.height, window_->originX(), window_->originY());
}

void GameShell::myToggleFullScreen() {
  renderer_->setShuttingDown(true);
  const bool goFullscreen = !window_->isFullscreen();
  if (!window_->setFullscreen(goFullscreen)) {
    gameLog(goFullscreen ? "Error: could not create fullscreen window!" : "Error: could not leave full screen!");
  }
  renderer_->setShuttingDown(false);
}

void GameShell::queueInput(std::vector<platform::InputEvent> events) {
  for (auto& e : events) {
    e.x = fit_.layoutX(e.x);
    e.y = fit_.layoutY(e.y);
  }
  input_.add(events);
}

void GameShell::recordInputForTick() {
  std::vector<platform::InputEvent> share;
  input_.takeForTick(share);
  recordInput(*renderer_, share);
}

int GameShell::run() {
  platform::tuneHeapForTheGame();
  // The game's one random generator is seeded once, here; the draws of a run differ from
  // the last run's, and nothing else seeds it.
  std::uint32_t seed = 0;
  if (!platform::randomBytes(&seed, sizeof seed))
    gameLog("[ERROR] No random bytes: the game's draws start from a fixed seed.");
  gd_.seedRandom(seed);
  std::string error;
  window_ = platform::Window::open(options_.window, &error);
  if (!window_) {
    gameLog("[ERROR] %s", error.c_str());
    return 1;
  }
  const char* missing = nullptr;
  if (xt::loadGLFunctions(&platform::Window::glProcAddress, &missing) != 0) {
    gameLog("[ERROR] The GL driver lacks %s; what needs it will not draw.", missing ? missing : "an entry point");
  }
  // The model toolkit's texture loader reaches GL through the engine's table too.
  connectToolGL();
  const platform::GLSurfaceInfo& s = window_->surface();
  gameLog("[INFO] GL surface: colour %d/%d/%d, depth %d, stencil %d, %d samples, swap interval %s", s.red, s.green,
          s.blue, s.depth, s.stencil, s.samples, s.swapIntervalSet ? "1" : "not set (paced by the game)");

  platform::MonotonicClock monotonic;
  TickClock tickClock;
  const bool channelled = !options_.testChannel.empty();
  platform::Clock& clock = options_.clock ? *options_.clock
                           : channelled   ? static_cast<platform::Clock&>(tickClock)
                                          : static_cast<platform::Clock&>(monotonic);
  platform::MainQueue mainQueue;
  platform::LocalGameService gameService(mainQueue);
  // The game's HTTP client, unless the caller gave one: every reply of it (the level
  // sharing's) reaches the game through this queue, on this thread, between ticks.
  net::Client ownClient;
  net::Client& network = options_.services.world.network ? *options_.services.world.network : ownClient;
  network.setMainQueue(&mainQueue);
  // The settings panel's link buttons hand their pages to the desktop.
  platform::SystemUrlOpener urlOpener;

  // Before the renderer: its start-up load and music go to the installed sound.
  ShellServices services = options_.services;
  if (!services.urlOpener) services.urlOpener = &urlOpener;
  if (!services.world.levelFileWriter) services.world.levelFileWriter = &levelFiles_;
  services.world.network = &network;
  if (options_.sound) {
    // The game's sound calls play from the handles the renderer's sound bank loaded.
    // Its picks come from the game's one generator, as every other draw does.
    audio_ = std::make_unique<GameAudio>(
        [this]() -> SoundHandles* { return renderer_ ? &renderer_->soundBank().handles() : nullptr; },
        [this] { return static_cast<std::uint32_t>(gd_.rand_Int()); });
    if (!services.music) services.music = &audio_->loader();
    // The level world plays through the game's sound unless the caller brought its own.
    if (!services.world.soundSink) services.world.soundSink = &audio_->sound();
  }
  renderer_ = std::make_unique<OpenGLRenderer>(gd_, services, 0);
  // The first tick computes the projection from the screen size: it must be known first.
  reshape();
  AppDelegate delegate(gd_, services, [this] { return renderer_->worldServices(); });
  delegate.applicationDidFinishLaunching(window_, &gameService);
  // The game's own quit (its confirmation box) goes the way closing the window does.
  gd_.setQuitHandler([] { platform::Window::requestQuit(); });

  view_ = std::make_unique<View>(gd_, *renderer_, *window_, fit_, scaled_frame_);
  loop_ = std::make_unique<FrameLoop>(clock, *view_);
  platform::Input input;
  std::unique_ptr<TestChannel> channel;
  if (channelled) {
    TestChannel::Shell shell;
    shell.ticks = [this] { return loop_->ticks(); };
    shell.loaded = [this] { return renderer_->loaded(); };
    shell.windowHeight = [this] { return window_->height(); };
    shell.deliver = [this](const std::vector<platform::InputEvent>& events) { queueInput(events); };
    shell.layoutFit = [this] { return fit_; };
    shell.screen = [this] { return screenShown(gd_) + "."; };
    shell.shown = [this] { return view_->shownText(); };
    shell.musicGain = [this] {
      if (!audio_ || !audio_->system().hasMusicStream()) return std::string("none");
      char gain[16];
      std::snprintf(gain, sizeof gain, "%.2f", static_cast<double>(audio_->system().musicStreamGain()));
      return std::string(gain);
    };
    shell.requestQuit = [] { platform::Window::requestQuit(); };
    shell.networkBusy = [&network] { return network.runningRequestCount() + network.waitingRequestCount() > 0; };
    channel = std::make_unique<TestChannel>(gd_, tickClock, std::move(shell));
    std::string channelError;
    if (!channel->open(options_.testChannel, &channelError)) {
      gameLog("[ERROR] No test channel: %s", channelError.c_str());
      // Nothing may post to the queue that goes with this call.
      gd_.setQuitHandler(nullptr);
      network.setMainQueue(nullptr);
      gd_.setGameService(nullptr);
      gd_.setMac_window(nullptr);
      return 1;
    }
    view_->beforeTick = [this, c = channel.get(), &input] {
      c->beforeTick(loop_->ticks(), input);
      recordInputForTick();
    };
    view_->lookedAt = [c = channel.get()] { return c->looksAtThisFrame(); };
    gameLog("[INFO] Test channel open: the game runs its ticks as the test says.");
  } else {
    view_->beforeTick = [this] { recordInputForTick(); };
    if (options_.drawsFrame) view_->lookedAt = options_.drawsFrame;
  }
  // A player's game draws a frame only when it shows something new (or now and then).
  StillFrames still;
  const bool drawsOnlyChanges = !options_.clock && !channelled && !options_.drawsFrame;
  if (drawsOnlyChanges) {
    view_->lookedAt = [this, &still, &clock] {
      const double now = clock.now();
      if (!still.mustDraw(gd_, now)) return false;
      still.drawing(gd_, now);
      return true;
    };
  }
  // The display paces the loop through the swap interval when it can; otherwise the game
  // does. A caller's virtual clock is stepped by the caller, who is its own pace. A frame
  // rate limit holds the loop to it on either. A frame left undrawn waits for no swap: the
  // game holds it to the display's rate itself.
  std::unique_ptr<FramePacer> pacer;
  const int maxFps = options_.maxFramesPerSecond;
  const bool pacesEveryFrame = maxFps > 0 || !s.swapIntervalSet;
  if (!options_.clock && !channelled && (pacesEveryFrame || drawsOnlyChanges)) {
    const double frameSeconds =
        maxFps > 0 ? std::max(FramePacer::kFrameSeconds, 1.0 / maxFps) : FramePacer::kFrameSeconds;
    pacer = std::make_unique<FramePacer>(clock, &platform::sleepSeconds, frameSeconds);
    if (maxFps > 0) gameLog("[INFO] Frames held to %d a second.", maxFps);
  }
  std::vector<platform::InputEvent> events;
  // A quit keeps the game before the window goes. When it cannot, the game stays up with the
  // player told so in its alert box; a second quit leaves all the same.
  bool toldNotKept = false, savedForQuit = false;
  for (;;) {
    // A test's channel holds the game here, drawn and still, until it is told to run on;
    // a test that has gone leaves the game to quit.
    if (channel && !channel->betweenFrames()) break;
    events.clear();
    platform::WindowRequests requests;
    window_->pumpEvents(input, events, requests);
    if (!events.empty() || requests.redraw) still.somethingHappened();
    queueInput(events);
    if (requests.quit) {
      if (delegate.save_app_state() || toldNotKept) {
        savedForQuit = true;
        break;
      }
      toldNotKept = true;
    }
    if (requests.toggleFullscreen) myToggleFullScreen();
    // The drawable as the window system has it, every time round: a full-screen request it
    // refused sends no event, and SDL's own record of the size is wrong then.
    if (requests.resized || layoutForWindow(window_->size()) != fit_) reshape();
    // What other threads hand back (a transfer's progress) may show without a field of its own.
    if (mainQueue.drain() > 0) still.somethingHappened();
    // The music stream is refilled once per iteration, on this thread like every sound call.
    if (audio_) audio_->update();
    const std::int64_t drawings = view_->drawings();
    loop_->frame();
    if (options_.afterFrame) options_.afterFrame(*this);
    if (pacer && (pacesEveryFrame || view_->drawings() == drawings)) pacer->wait();
  }

  // Ticking has stopped: nothing changes the game while it is saved.
  delegate.applicationWillTerminate(savedForQuit);
  gameLog("[INFO] Quit after %lld ticks and %lld frames, %lld of them drawn.", static_cast<long long>(loop_->ticks()),
          static_cast<long long>(loop_->draws()), static_cast<long long>(view_->drawings()));

  gd_.setQuitHandler(nullptr);
  view_->lookedAt = nullptr;
  view_->beforeTick = nullptr;
  // The network goes before the queue its replies come through: every request still on its
  // way (a download or an upload the player quit from) is cancelled with nobody left to
  // tell, and once the network thread has done that nothing more is posted here.
  if (!network.stop()) {
    gameLog("[ERROR] The network thread did not stop its requests in time.");
  }
  network.setMainQueue(nullptr);
  gd_.setGameService(nullptr);
  gd_.setMac_window(nullptr);
  loop_.reset();
  view_.reset();
  renderer_.reset();
  audio_.reset();
  window_->makeCurrent();
  scaled_frame_.release();
  window_.reset();
  return 0;
}

int runGame(const std::string& testChannel) {
  GameShell::Options options;
  options.testChannel = testChannel;
  options.maxFramesPerSecond = maxFramesPerSecondFromEnvironment(std::getenv("RALLYVANE_MAX_FPS"));
  GameShell shell(GameData::instance(), std::move(options));
  return shell.run();
}
