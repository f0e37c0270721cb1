#pragma once
// Why the last key a text field or the key set-up took was refused, kept in GameData
// (`level_code_refusal`, `configuration_refusal`) for the screen to say so: a key that does
// nothing and says nothing looks like a broken keyboard. Plain enums over the fields'
// integers, as the game states are.
#include <cstdint>

// The level code field of the user levels screen.
enum CodeFieldRefusal : std::int32_t {
  kCodeFieldTookKey = 0,
  kCodeFieldFull = 1,        // four characters are a whole code
  kCodeFieldNotInCodes = 2,  // a key that is in no code: 0, 1, l, a space, a sign
};

// The key set-up page of the settings.
enum KeyCaptureRefusal : std::int32_t {
  kKeyCaptureTookKey = 0,
  kKeyCapturePauseKey = 1,    // "p" pauses the game, so it rides nothing; the capture waits on
  kKeyCaptureArrowReset = 2,  // the arrows ride, so the reset key is none of them; the capture ended
};
