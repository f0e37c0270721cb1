#pragma once
// Why the last key a text field took was refused, kept in GameData (`level_code_refusal`)
// for the screen to say so: a key that does nothing and says nothing looks like a broken
// keyboard. A plain enum over the field's integer, as the game states are.
#include <cstdint>

// The level code field of the user levels screen.
enum CodeFieldRefusal : std::int32_t {
  kCodeFieldTookKey = 0,
  kCodeFieldFull = 1,        // four characters are a whole code
  kCodeFieldNotInCodes = 2,  // a key that is in no code: 0, 1, l, a space, a sign
};
