#pragma once
// The game's alert box, as every part of the game opens it: a title, a message, its buttons
// and what its OK button does (`ui_alert_action`, which `GameData::handleUiAlertButton`
// carries out; -1 only closes the box). It lives this low so that the world, the tick, the
// menus, the editor, sharing and the shell all open it the one way.
#include <cstdint>
#include <string>

class GameData;

// The box with these texts; an empty button title shows no such button.
void showAlert(GameData& gd, std::int32_t action, const std::string& title, const std::string& message,
               const std::string& ok, const std::string& cancel);
// A failure or a note told to the player: one OK button, which closes it.
void showFailureAlert(GameData& gd, const std::string& title, const std::string& message);
// A question: YES carries out `action`, NO closes the box.
void showConfirmAlert(GameData& gd, std::int32_t action, const std::string& title, const std::string& message);
// A box without buttons while the game waits for work to end; what ends the work closes it
// or opens the next box.
void showWaitAlert(GameData& gd, const std::string& title, const std::string& message);
