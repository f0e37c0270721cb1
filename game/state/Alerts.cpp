/*
 * Fills the store's alert fields for every kind of box; the three short forms all go through
 * showAlert and differ only in the action and the button titles: OK alone, YES and NO, or none.
 */
#include "game/state/Alerts.h"

#include "game/state/GameData.h"

void showAlert(GameData& gd, std::int32_t action, const std::string& title, const std::string& message,
               const std::string& ok, const std::string& cancel) {
  gd.setUi_alert_action(action);
  gd.setUi_alert_title(title);
  gd.setUi_alert_message(message);
  gd.setUi_alert_ok_button_title(ok);
  gd.setUi_alert_cancel_button_title(cancel);
  // The box is switched on last, once the action and all four texts are in place.
  gd.setUi_alert_on(true);
}

void showFailureAlert(GameData& gd, const std::string& title, const std::string& message) {
  showAlert(gd, -1, title, message, "OK", "");
}

void showConfirmAlert(GameData& gd, std::int32_t action, const std::string& title, const std::string& message) {
  showAlert(gd, action, title, message, "YES", "NO");
}

void showWaitAlert(GameData& gd, const std::string& title, const std::string& message) {
  showAlert(gd, -1, title, message, "", "");
}
