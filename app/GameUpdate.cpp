#include "app/GameUpdate.h"

#include <climits>

#include "game/state/GameData.h"

void runGameUpdate(GameData& gd) {
  // End of the tick's input: the queues are read by now.
  gd.setKey_prev_held_count(gd.key_held_count());
  gd.setPrevious_key_down_count(gd.key_down_count());
  gd.setKey_down_count(0);
  gd.setKey_up_count(0);
  gd.setWas_key_down(false);
  if (gd.mouse_click_count() == 0) {
    gd.setMenu_touch_start_x(INT_MIN);
    gd.setMenu_touch_start_y(INT_MIN);
  }
  gd.clearContacts();
}
