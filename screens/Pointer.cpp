// The pointer's hit tests on the screens' layouts and the button clicks every block plays.
#include "screens/Pointer.h"

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/world/WorldServices.h"

bool isPointInButton(const GameData& gd, const TouchAt& at, float left, float top, float width, float height) {
  // The one hit test of the game: strict edges, doubled on Retina, turned with the screen.
  return hitTestRectWithFlip(gd, at.d, at.x, left, top, width, height);
}

void playMenuClick(const GameTick& tick, float volume, bool down) {
  // The sound's own flag is named for the sample it picks: set, the sharp click (51) at the
  // full volume, which is the press; clear, the soft one (50) at 0.3 of it, the release.
  tick.services.world.sound().playMenuClick(volume, down);
}

OverlaySize TickSpriteSizes::spriteSize(const char* name) {
  OverlaySize size;
  interfaceSpriteSize(tick_, name, size.w, size.h);
  return size;
}

UiMetrics touchMetrics(const GameData& gd, const TouchAt& at) {
  UiMetrics m;
  m.screenWidth = at.W;
  m.screenHeight = at.H;
  m.uiScale = at.s;
  m.baseFontSize = 0.06f * at.H;
  m.cardWidth = gd.polaroid_width() / 0.69f;
  return m;
}

bool isPointInRect(const GameData& gd, const TouchAt& at, const OverlayRect& r) {
  return isPointInButton(gd, at, r.x, r.y, r.w, r.h);
}
