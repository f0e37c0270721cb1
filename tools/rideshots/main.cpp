// A ride in the running game, photographed: the game's own shell on a virtual display with
// a virtual clock and the real resources; keys go in as window events, as a player's would.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" rv_rideshots OUT_DIR [--level PATH] [--character N]
//                 [--size WxH] [--overlay] [--panels] [--tutorial] [--finished] [--level-select] [--pause]
//
// Writes OUT_DIR/ride-start.png, ride-air.png, ride-crash.png (the ragdoll) and
// ride-ghost.png (a second run beside the ghost of the first), and checks that the back
// wheel is drawn where the physics puts it: the wheel alone, told apart from a frame
// without it, must be centred within a few pixels of its body's projected position.
// With --overlay it also writes overlay-fade.png (the loading screen of a fade at full
// strength) and overlay-alert.png (an alert box with two buttons) over the start of the
// ride; the HUD is in every picture. --size sets the window's size (default 1280x800).
// With --panels it also writes panel-settings.png, panel-statistics.png, panel-keys.png,
// panel-about.png, panel-quit.png, userlevels*.png, levelmenu*.png,
// panel-achievements.png, panel-leaderboard.png and panel-leaderboard-empty.png.
// With --tutorial it also writes tutorial-start.png (the tutorial pictures, on a tutorial
// level, and the control hints at full strength) and tutorial-keys.png (letter keys in the
// hints, half faded, the pictures gone) and tutorial-rebound.png (the pictures with those
// keys on their caps) before the rider moves off.
// With --finished it also writes finished.png (the level-finished screen at rest, with the
// new-record plate), finished-award.png (in the middle of a two-star award, a level being
// unlocked), finished-editor.png (a test ride from the editor) and finished-unnamed.png (the
// same for a level never named).
// With --level-select it also writes the levelselect-*.png pictures of the level selection.
// With --pause it also writes the pause screen at the start: pause-builtin.png (the level's
// goals, the next-level button), pause-online.png (an online level: authors, resume),
// pause-editor.png (a test ride from the editor: authors, edit) and pause-unnamed.png (the
// same for a level never named).
#include <SDL.h>
#include <unistd.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "editor/Thumbnail.h"
#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/LevelLoader.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/ResourceContext.h"
#include "render/WorldPass.h"
#include "tools/rideshots/LevelSelectShots.h"
#include "tools/rideshots/PanelShots.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/ShellDriving.h"
#include "tools/screenshot/ShotRun.h"

namespace {

shot::Checks report;

// A drawing-unit point through the pass's view and projection to top-down pixels.
bool project(const WorldPassState& s, float x, float y, float z, int width, int height, float* px, float* py) {
  xt::Mat4 m;
  xt::Mat4::multiply(m, s.projection, s.view);
  float p[3] = {x, y, z};
  if (!xt::Mat4::transformPointProjective(m, p)) return false;
  *px = (p[0] + 1.0f) * 0.5f * float(width);
  *py = (1.0f - (p[1] + 1.0f) * 0.5f) * float(height);
  return true;
}

// Neither wheel touches anything: the bike is in the air.
bool airborne(const GameData& gd) {
  for (const b2Body* wheel : {gd.frontWheelBody(), gd.backWheelBody()}) {
    if (!wheel) return false;
    for (const b2ContactEdge* c = wheel->GetContactList(); c; c = c->next)
      if (c->contact->IsTouching() && !c->contact->GetFixtureA()->IsSensor() && !c->contact->GetFixtureB()->IsSensor())
        return false;
  }
  return true;
}

enum class Step { Wait, Load, Start, Riding, Restart, Done };

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".", level = "Levels/easy_01.dat";
  int character = 1;
  bool overlayShots = false, panelShots = false, tutorialShots = false, finishedShots = false, levelSelectShots = false,
       pauseShots = false;
  int windowWidth = 1280, windowHeight = 800;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--level" && i + 1 < argc) {
      level = argv[++i];
    } else if (a == "--character" && i + 1 < argc) {
      character = std::atoi(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &windowWidth, &windowHeight) != 2) return 2;
    } else if (a == "--overlay") {
      overlayShots = true;
    } else if (a == "--panels") {
      panelShots = true;
    } else if (a == "--tutorial") {
      tutorialShots = true;
    } else if (a == "--finished") {
      finishedShots = true;
    } else if (a == "--level-select") {
      levelSelectShots = true;
    } else if (a == "--pause") {
      pauseShots = true;
    } else {
      out = a;
    }
  }
  std::filesystem::create_directories(out);
  const std::filesystem::path data = shot::useScratchGameData("rv_rideshots", RV_RESOURCES_DIR);

  platform::ManualClock clock;
  GameShell::Options options = shot::windowedOnClock(clock);
  options.window.width = windowWidth;
  options.window.height = windowHeight;
  GameData& gd = GameData::instance();
  Step step = Step::Wait;
  int tick = 0, crashTick = -1;
  bool airShot = false;

  auto capture = [&](GameShell& shell, const std::string& name) { return shot::shootFrame(shell, out, name, report); };

  // The back wheel alone against the same frame without the bike.
  auto checkWheel = [&](GameShell& shell) {
    ResourceContext* rc = shell.renderer()->renderServices().context();
    const b2Body* wheel = gd.backWheelBody();
    if (!rc || !wheel) return report(false, "a bike to check");
    const int w = shell.window()->width(), h = shell.window()->height();
    // A tutorial level's gradient darkens the wheel into the ground before the start; the
    // check is about the world pass, so it looks without the tutorial pictures.
    const bool rightHanded = gd.right_handed();
    gd.setRight_handed(false);
    PodMeshList& bike = rc->bikeMeshes;
    std::vector<std::unique_ptr<xt::StaticGeometryGLES2>> kept(bike.geometries.size());
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = std::move(bike.geometries[i]);
    shell.renderer()->render();
    const shot::Image without = shot::readBackBuffer(w, h);
    for (size_t i = 0; i < kept.size(); ++i)
      if (i < rc->bikePartIndex.size() && rc->bikePartIndex[i] == 2) bike.geometries[i] = std::move(kept[i]);
    shell.renderer()->render();
    const shot::Image with = shot::readBackBuffer(w, h);
    for (size_t i = 0; i < kept.size(); ++i)
      if (kept[i]) bike.geometries[i] = std::move(kept[i]);
    gd.setRight_handed(rightHanded);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* a = with.at(x, y);
        const uint8_t* b = without.at(x, y);
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) {
          sx += x;
          sy += y;
          ++n;
        }
      }
    }
    const b2Vec2 p = wheel->GetPosition();
    float px = 0, py = 0;
    project(shell.renderer()->renderServices().pass(), -100.0f * p.y, 100.0f * p.x, 0.0f, w, h, &px, &py);
    if (n < 20) return report(false, "the back wheel shows on screen");
    const double dx = sx / n - px, dy = sy / n - py;
    char line[200];
    std::snprintf(line, sizeof line, "back wheel drawn at (%.1f, %.1f), body projected at (%.1f, %.1f): %.1f px apart",
                  sx / n, sy / n, double(px), double(py), std::hypot(dx, dy));
    report(std::hypot(dx, dy) < 4.0, line);
  };

  // The level-finished screen over the start of the ride, its fields put back afterwards.
  auto captureFinished = [&](GameShell& shell) {
    const bool finished = gd.isFinished(), unlocking = gd.animate_level_unlock(), canEdit = gd.le_can_edit();
    const std::int32_t timer = gd.game_finished_timer(), unlockTimer = gd.level_unlock_timer();
    const std::int32_t newStars = gd.new_stars(), star1 = gd.new_star1_id(), star2 = gd.new_star2_id();
    const std::int32_t bank = gd.stars_bank();
    const float finishTime = gd.race_finished_time(), randomNumber = gd.random_number();
    const std::string name = gd.actual_level_name();
    const level_info saved = gd.getActualLevelInfo();  // a record to write, appended if none

    level_info info = saved;
    info.best_time[gd.player_checkpoints()][0] = 48215;
    info.goal_unlocked[gd.player_checkpoints()][0] = true;
    info.goal_unlocked[gd.player_checkpoints()][2] = true;
    gd.setLevelInfo(info.luid, info);
    gd.setActual_level_name("Mountain Pass");
    gd.setIsFinished(true);
    gd.setRace_finished_time(48215.0f);
    gd.setRandom_number(0.99f);
    gd.setStars_bank(7);
    gd.setNew_stars(1);
    gd.setNew_star1_id(2);
    gd.setGame_finished_timer(100);
    capture(shell, "finished.png");
    gd.setNew_stars(2);
    gd.setNew_star2_id(0);
    gd.setGame_finished_timer(22);
    gd.setAnimate_level_unlock(true);
    gd.setLevel_unlock_timer(6);
    capture(shell, "finished-award.png");
    gd.setAnimate_level_unlock(false);
    gd.setLe_can_edit(true);
    gd.setActual_level_name("A level of my own with a rather long name for its title line");
    gd.setGame_finished_timer(100);
    capture(shell, "finished-editor.png");
    gd.setActual_level_name("");
    capture(shell, "finished-unnamed.png");

    gd.setLevelInfo(saved.luid, saved);
    gd.setActual_level_name(name);
    gd.setIsFinished(finished);
    gd.setAnimate_level_unlock(unlocking);
    gd.setLe_can_edit(canEdit);
    gd.setGame_finished_timer(timer);
    gd.setLevel_unlock_timer(unlockTimer);
    gd.setNew_stars(newStars);
    gd.setNew_star1_id(star1);
    gd.setNew_star2_id(star2);
    gd.setStars_bank(bank);
    gd.setRace_finished_time(finishTime);
    gd.setRandom_number(randomNumber);
  };

  options.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    ++tick;
    switch (step) {
      case Step::Wait:
        if (shot::startUpSettled(gd)) step = Step::Load;
        break;
      case Step::Load: {
        gd.setPlayer_character(character);
        const std::string path = platform::resourcesDir() + "/myResources/" + level;
        shot::chooseLevel(gd, path);
        const std::int32_t code = loadLevel(gd, shell.renderer()->worldServices(), path, true, true);
        report(code == kLevelLoaded, "loaded " + path);
        if (ResourceContext* rc = shell.renderer()->renderServices().context())
          report(rc->loadThemeResources(gd.level_theme(), character), "loaded the level's theme");
        gd.setGame_state(kStateRiding);
        tick = 0;
        step = Step::Start;
        break;
      }
      case Step::Start:
        if (tick == 20) {
          capture(shell, "ride-start.png");
          checkWheel(shell);
          if (overlayShots) {
            // The overlay's fade and alert for one frame each; the game's own fields are put
            // back before the next tick.
            const bool fadeIn = gd.fade_in();
            const std::int32_t fadeTimer = gd.fade_timer(), loadingPic = gd.loading_pic();
            const float randomNumber = gd.random_number();
            gd.setFade_in(true);
            gd.setFade_timer(4);
            gd.setLoading_pic(1);
            gd.setRandom_number(0.45f);
            capture(shell, "overlay-fade.png");
            gd.setFade_in(fadeIn);
            gd.setFade_timer(fadeTimer);
            gd.setLoading_pic(loadingPic);
            gd.setRandom_number(randomNumber);
            const std::string title = gd.ui_alert_title(), message = gd.ui_alert_message();
            const std::string ok = gd.ui_alert_ok_button_title(), cancel = gd.ui_alert_cancel_button_title();
            showConfirmAlert(
                gd, gd.ui_alert_action(), "DOWNLOAD LEVEL",
                "THIS LEVEL WAS MADE WITH A NEWER VERSION OF THE GAME. DOWNLOAD IT ANYWAY AND TRY TO RIDE IT?");
            capture(shell, "overlay-alert.png");
            gd.setUi_alert_on(false);
            gd.setUi_alert_title(title);
            gd.setUi_alert_message(message);
            gd.setUi_alert_ok_button_title(ok);
            gd.setUi_alert_cancel_button_title(cancel);
          }
          if (panelShots) {
            photographPanels(gd, [&](const std::string& name) { capture(shell, name); });
            // A thumbnail as a share takes it: the level alone, drawn and read back.
            auto photograph = [&](const std::string& path) {
              const std::int32_t state = gd.game_state();
              gd.setGame_state(kStateSharing);
              shell.renderer()->render();
              gd.setGame_state(state);
              return editor::saveThumbnail(path, gd.screen_max_x(), gd.screen_max_y());
            };
            photographUserLevels(
                shell.renderer()->renderServices().context(), gd,
                [&](const std::string& name) { capture(shell, name); }, photograph);
          }
          if (tutorialShots) {
            // The clock and layout of a run's first frame, then letter keys half faded; the
            // game's own fields are put back before the next tick.
            const bool rightHanded = gd.right_handed();
            const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
            const std::int32_t fadeTimer = gd.game_fade_timer();
            const std::uint16_t keys[4] = {gd.key_brake(), gd.key_accelerate(), gd.key_lean_backward(),
                                           gd.key_lean_forward()};
            gd.setRight_handed(true);
            if (gd.animator()) gd.animator()->setFrame(0);
            gd.setGame_fade_timer(0);
            capture(shell, "tutorial-start.png");
            if (gd.animator()) gd.animator()->setFrame(5);
            gd.setGame_fade_timer(5);
            gd.setKey_brake('s');
            gd.setKey_accelerate('w');
            gd.setKey_lean_backward('A');
            gd.setKey_lean_forward('D');
            capture(shell, "tutorial-keys.png");
            // The pictures at full strength with those keys on their caps.
            if (gd.animator()) gd.animator()->setFrame(0);
            gd.setGame_fade_timer(0);
            capture(shell, "tutorial-rebound.png");
            gd.setRight_handed(rightHanded);
            if (gd.animator()) gd.animator()->setFrame(frame);
            gd.setGame_fade_timer(fadeTimer);
            gd.setKey_brake(keys[0]);
            gd.setKey_accelerate(keys[1]);
            gd.setKey_lean_backward(keys[2]);
            gd.setKey_lean_forward(keys[3]);
          }
          if (finishedShots) captureFinished(shell);
          if (levelSelectShots)
            photographLevelSelect(shell.renderer()->renderServices().context(), gd,
                                  [&](const std::string& name) { capture(shell, name); });
          if (pauseShots) {
            // The pause screen for one frame per kind of level; the game's own fields are put
            // back before the next tick.
            const std::int32_t state = gd.game_state(), online = gd.online_level(),
                               place = gd.menu_levels_slot_orderd();
            const bool canEdit = gd.le_can_edit();
            const std::string name = gd.actual_level_name(), creator = gd.editlevel_creator();
            const std::string editor = gd.editlevel_editor();
            gd.setGame_state(kStatePaused);
            if (name.empty())
              gd.setActual_level_name(builtInLevelTitle(gd.actual_luid() / 100, gd.actual_luid() % 100));
            if (place <= 0) gd.setMenu_levels_slot_orderd(1);
            capture(shell, "pause-builtin.png");
            gd.setEditlevel_creator("Marta Kowalczyk");
            gd.setEditlevel_editor("Jonas Lindqvist");
            gd.setOnline_level(1);
            gd.setActual_level_name("The Long Way Round Through The Quarry Hills");
            capture(shell, "pause-online.png");
            gd.setOnline_level(0);
            gd.setLe_can_edit(true);
            gd.setActual_level_name("My Test Track");
            gd.setEditlevel_editor("");
            capture(shell, "pause-editor.png");
            gd.setActual_level_name("");
            capture(shell, "pause-unnamed.png");
            gd.setGame_state(state);
            gd.setOnline_level(online);
            gd.setMenu_levels_slot_orderd(place);
            gd.setLe_can_edit(canEdit);
            gd.setActual_level_name(name);
            gd.setEditlevel_creator(creator);
            gd.setEditlevel_editor(editor);
          }
          shot::pushKey(SDLK_UP, true);  // the first key starts the race; the throttle stays open
          tick = 0;
          step = Step::Riding;
        }
        break;
      case Step::Riding:
        if (!airShot && tick > 20 && !gd.isCrashed() && (gd.inAir() || airborne(gd))) {
          airShot = true;
          capture(shell, "ride-air.png");
        }
        if (tick == 60) shot::pushKey(SDLK_LEFT, true);  // lean back until the rider goes over
        if (gd.isCrashed() && crashTick < 0) crashTick = tick;
        if (crashTick >= 0 && tick == crashTick + 25) {
          shot::pushKey(SDLK_UP, false);
          shot::pushKey(SDLK_LEFT, false);
          capture(shell, "ride-crash.png");
          // The run so far becomes the ghost of the next one.
          gd.replay_ghost_position_clear();
          for (std::int32_t i = 0; i < gd.replay_position_size(); ++i)
            gd.replay_ghost_position_append(*gd.replay_position_at(i));
          gd.setGhost_on(true);
          tick = 0;
          step = Step::Restart;
        }
        if (tick > 900) {
          report(false, "the rider went over within 30 s");
          step = Step::Done;
          platform::Window::requestQuit();
        }
        break;
      case Step::Restart:
        if (tick == 5) shot::pushKey(SDLK_r, true);
        if (tick == 6) shot::pushKey(SDLK_r, false);
        if (tick == 15) shot::pushKey(SDLK_UP, true);  // starts the race: the ghost has a head start
        if (tick == 16) shot::pushKey(SDLK_UP, false);
        if (tick == 30) shot::pushKey(SDLK_UP, true);
        if (tick == 55) {
          capture(shell, "ride-ghost.png");
          step = Step::Done;
          platform::Window::requestQuit();
        }
        break;
      case Step::Done:
        break;
    }
  };

  GameShell shell(gd, options);
  const int rc = shell.run();
  report(rc == 0, "the shell quit cleanly");
  report(step == Step::Done, "the ride ran to the end");
  std::filesystem::remove_all(data);
  return report.exitStatus();
}
