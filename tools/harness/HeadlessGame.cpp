#include "tools/harness/HeadlessGame.h"

#include <box2d/box2d.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "app/GameAudio.h"
#include "editor/EditLevel.h"
#include "editor/LevelSave.h"
#include "editor/LevelTest.h"
#include "game/world/LevelLoader.h"
#include "game/world/Player.h"
#include "game/world/WorldServices.h"
#include "platform/Paths.h"
#include "platform/PlistFile.h"
#include "render/Rallyvane.h"
#include "sound/SoundBank.h"
#include "tests/game/world/GeneratedLevel.h"
#include "xt/base/LcgRandom.h"
#include "xt/base/Log.h"

// Null sound that counts what it was asked to play.
class CountingSound final : public SoundSink {
 public:
  int playSfx(int, float, bool) override { return ++calls, 0; }
  void startEngineSound(float) override { ++calls; }
  void stopEngineSound() override { ++calls; }
  void playEngineDownSound(bool, float) override { ++calls; }
  int playCrowdSound(float) override { return ++calls, 0; }
  int playVoice(int, int, float, bool) override { return ++calls, 0; }
  void setEngineThrottleVolume(float) override { ++calls; }
  int playFinishSound(float) override { return ++calls, 0; }
  int playMenuClick(float, bool) override { return ++calls, 0; }
  int playEngineRevSound(float) override { return ++calls, 0; }
  std::int64_t calls = 0;

 private:
  // Nothing really plays: no channel is taken.
  int count() {
    ++calls;
    return 0;
  }
};

namespace {

std::string makeRoot() {
  // $TMPDIR when it names a folder, so a runner's own temporary folder holds the run.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "rv-harness-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (!made) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return made;
}

// "%.9g" reads back to the same float.
std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

void mix(std::uint64_t& h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
}
void mixFloat(std::uint64_t& h, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  mix(h, &bits, sizeof bits);
}
void mixInt(std::uint64_t& h, std::int32_t v) { mix(h, &v, sizeof v); }

}  // namespace

HeadlessGame::HeadlessGame(const Options& options) : root_(makeRoot()), checkpointMode_(options.checkpointMode) {
  if (options.home.empty()) {
    platform::setApplicationSupportDirOverride(root_ + "/support");
    platform::setDocumentsDirOverride(root_ + "/Documents");
  } else {
    // The real game's folders under that data home (platform/Paths).
    platform::setApplicationSupportDirOverride(options.home);
    platform::setDocumentsDirOverride(options.home + "/" + platform::kBundleFolder + "/Documents");
  }
  platform::setResourcesDirOverride(options.resources.empty() ? root_ + "/no-resources" : options.resources);
  if (options.log) {
    setGameLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  } else {
    setGameLogSink([](const std::string&) {});
  }

  gd_ = std::make_unique<GameData>();
  // One generator for every draw of the game, from the first start-up tick on.
  auto generator = std::make_shared<std::mt19937>(options.seed);
  gd_->setRandomSource([generator]() { return static_cast<std::uint32_t>((*generator)()); });
  // The save files' seeds (the preferences, the ghost's replay) come from the engine's
  // process-wide generator, clock-seeded at load: from the ride's seed, a home's files come
  // out the same byte for byte too.
  setRandomGlobalState(options.seed);
  sound_ = std::make_unique<CountingSound>();
  if (options.sound) {
    // A sound bank of our own (nothing is drawn, so the renderer loads no resources and no
    // sounds), and the game's sound calls playing from it.
    // The sound's own picks (engine samples, crowd) from a generator of their own: taken
    // from the game's, they would move its draws away from those of a silent run.
    auto picks = std::make_shared<std::mt19937>(options.seed);
    audio_ =
        std::make_unique<GameAudio>([this]() -> SoundHandles* { return sounds_ ? &sounds_->handles() : nullptr; },
                                    [picks]() { return static_cast<std::uint32_t>((*picks)()); },
                                    options.soundLoopback ? GameAudio::Device::kLoopback : GameAudio::Device::kDefault);
    sounds_ = std::make_unique<SoundBank>(files_, audio_->loader());
    const std::string folder = options.resources + "/myResources/";
    sounds_->loadCharacterVoices(gd_->player_character(), folder);
    sounds_->loadSounds(folder);
    sounds_->loadMenuMusic(folder);
    world_.soundSink = &audio_->sound();
  } else {
    world_.soundSink = sound_.get();
  }

  // No GL here: the resource singleton loads nothing.
  resources_ = std::make_unique<NullRallyvane>();
  ShellServices services;
  services.resources = resources_.get();
  services.world = world_;
  if (audio_) services.music = &audio_->loader();
  renderer_ = std::make_unique<OpenGLRenderer>(*gd_, services);
  renderer_->resizeWithWidth(options.width, options.height, 0, 0);
  loop_ = std::make_unique<FrameLoop>(clock_, *renderer_);
  loop_->frame();  // the loop's first frame only sets its time
}

HeadlessGame::~HeadlessGame() {
  renderer_.reset();
  sounds_.reset();
  audio_.reset();
  setGameLogSink(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

bool HeadlessGame::tick() {
  ++frames_;
  // Half a tick ahead of the grid: every frame then finds exactly one whole tick due,
  // however the sums round.
  clock_.now_ = (static_cast<double>(frames_) + 0.5) * FrameLoop::kTickSeconds;
  const std::int64_t before = loop_->ticks();
  // As the game loop does: the music refilled once per iteration.
  if (audio_) audio_->update();
  loop_->frame();
  return loop_->ticks() == before + 1;
}

bool HeadlessGame::startUp() {
  for (int i = 0; i < 2 && !renderer_->loaded(); ++i) {
    if (!tick()) return false;
  }
  return renderer_->loaded();
}

void HeadlessGame::prepareRide() {
  // Before the level is built: the bike, the rider and the checkpoints follow the mode.
  if (checkpointMode_ >= 0) gd_->setPlayer_checkpoints(checkpointMode_);
  // A first start queues the first built-in level behind a fade; the harness's own level
  // stands in for it, so that fade must not load over it a few ticks later.
  gd_->setFade_in(false);
  gd_->setFade_out(false);
  gd_->setFade_timer(0);
  gd_->setFade_function(0);
}

std::int32_t HeadlessGame::loadLevel(const std::string& path, std::int32_t luid) {
  gd_->setActual_luid(luid);
  prepareRide();
  return ::loadLevel(*gd_, world_, path, true, true);
}

std::int32_t HeadlessGame::startEditorTestRide(const std::string& name) {
  // The ramp of 22.5 degrees, its foot on the ground 7 m on.
  constexpr std::int32_t kRamp = 46;
  if (name != "ramp") return -3;
  prepareRide();
  GameData& g = *gd_;
  const std::int32_t made = editor::editLevel(g, world_, g.save_slots_size() + 1);
  if (made != 0) return made;
  // Placed as the editor saves what the player placed: one more record in the level file.
  const std::string path = editor::levelSavePath(g.save_slots_at(g.actual_les())->save_file_id, "dat");
  // A queued write that failed is logged; the file is read as it stands either way.
  static_cast<void>(world_.finishLevelWrites());
  platform::PlistValue level;
  if (platform::readPlistFile(path, level) != platform::PlistReadStatus::Ok) return -1;
  const std::int64_t n = level.objectForKey("elements_count").intValue();
  const std::string key = std::to_string(n) + "_";
  level.setObject(key + "type", platform::PlistValue::integer(kRamp));
  level.setObject(key + "x", platform::PlistValue::real(700.0));
  level.setObject(key + "y", platform::PlistValue::real(0.0));
  level.setObject(key + "a", platform::PlistValue::real(0.0));
  level.setObject(key + "t", platform::PlistValue::integer(0));
  level.setObject(key + "m", platform::PlistValue::integer(0));
  level.setObject("elements_count", platform::PlistValue::integer(n + 1));
  if (!platform::writePlistFile(path, level)) return -1;
  const std::int32_t opened = editor::editLevel(g, world_, g.actual_les() + 1);
  if (opened != 0) return opened;
  editor::startLevelTest(g, world_);
  return 0;
}

void HeadlessGame::deliverKeys(const KeyScript& script, std::size_t& next, std::int64_t tick) {
  for (; next < script.events.size() && script.events[next].tick <= tick; ++next) {
    const KeyEvent& e = script.events[next];
    const GameData& g = *gd_;
    const KeyBindings now{g.key_accelerate(), g.key_brake(), g.key_lean_forward(), g.key_lean_backward(),
                          g.key_restart()};
    // The parser refused unknown keys.
    const std::uint16_t code = *keyCode(e.key, now);
    if (e.down) {
      keyDown(code);
    } else {
      keyUp(code);
    }
  }
}

std::int64_t HeadlessGame::soundCalls() const { return sound_->calls; }

std::string HeadlessGame::stateLine() const {
  const GameData& g = *gd_;
  float x = 0.0f, y = 0.0f, angle = 0.0f, speed = 0.0f;
  if (const b2Body* frame = g.mainBody()) {
    // The level frame: x along the level, y up.
    x = -frame->GetPosition().y;
    y = frame->GetPosition().x;
    angle = std::atan2(frame->GetTransform().q.s, frame->GetTransform().q.c);
    speed = frame->GetLinearVelocity().Length();
  }
  const float timeMs =
      g.isFinished() ? g.race_finished_time() : static_cast<float>(g.game_frame_count()) * 1000.0f / 30.0f;
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "state %d x %s y %s angle %s speed %s crashed %d finished %d frame %d time_ms %s distance %d "
                "sounds %" PRId64,
                g.game_state(), num(x).c_str(), num(y).c_str(), num(angle).c_str(), num(speed).c_str(),
                g.isCrashed() ? 1 : 0, g.isFinished() ? 1 : 0, g.game_frame_count(), num(timeMs).c_str(),
                g.total_distance_driven(), sound_->calls);
  return buf;
}

std::uint64_t HeadlessGame::digest() const {
  const GameData& g = *gd_;
  std::uint64_t h = 0xcbf29ce484222325ull;
  if (const b2World* world = g.myWorld()) {
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
      const b2Transform& t = b->GetTransform();
      for (float v :
           {t.p.x, t.p.y, t.q.s, t.q.c, b->GetLinearVelocity().x, b->GetLinearVelocity().y, b->GetAngularVelocity()}) {
        mixFloat(h, v);
      }
    }
  }
  for (const GamePoint& p : {g.driver_pos(), g.driver_offset(), g.head_pos(), g.armm(), g.legm()}) {
    mixFloat(h, p.x);
    mixFloat(h, p.y);
  }
  mixFloat(h, g.driver_angle());
  for (std::int32_t v :
       {g.game_state(), g.game_frame_count(), g.total_distance_driven(), static_cast<std::int32_t>(g.isCrashed()),
        static_cast<std::int32_t>(g.isFinished()), g.replay_position_size(), g.replay_sfx_size()}) {
    mixInt(h, v);
  }
  return h;
}

bool writeHarnessLevel(const std::string& name, const std::string& path) {
  GeneratedLevel level;
  level.start_x = 1.0f;
  if (name == "flat") return writeGeneratedLevel(path, level);
  if (name != "props300") return false;
  // Bumps two or three centimetres high every 0.6 m (boxes sunk into the ground), and every
  // 3 m a shelf over the way with a loose crate on it.
  for (int i = 0; i < 300; ++i) {
    const float x = 400.0f + 60.0f * static_cast<float>(i);
    if (i % 5 == 0) {
      level.elements.push_back({42, x, 200.0f, 0.0f, 0});
    } else if (i % 5 == 1) {
      level.elements.push_back({40, x - 60.0f, 221.0f, 0.0f, 4});
    } else {
      const std::int32_t type = 41 + i % 2;
      level.elements.push_back({type, x, type == 41 ? -8.0f : -9.5f, 0.0f, 0});
    }
  }
  return writeGeneratedLevel(path, level);
}

void useBoxPalette(GameData& gd) {
  gd.le_objects_clear();
  for (std::int32_t uid : {40, 41, 42}) gd.le_objects_append(boxPaletteEntry(uid, 0.08f + 0.02f * (uid - 40)));
}
