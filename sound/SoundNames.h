#pragma once
// The sound files the game loads, written once: the effect table (index = sound id), the two
// rider voice sets (index = voice number), the theme tracks (index = level theme) and the
// menu track, relative to the resource folder. Resource loading loads exactly these, the
// sound calls play them by the ids below, and the resource generator writes files of these
// names. Plain constant data: the generator includes it.
#include <array>
#include <cstdint>

inline constexpr int32_t kSoundEffectCount = 74;
inline constexpr int32_t kHumanVoiceCount = 32;
inline constexpr int32_t kZadodizVoiceCount = 25;
inline constexpr int32_t kThemeMusicCount = 6;

inline constexpr std::array<const char*, kSoundEffectCount> kSoundEffectFiles = {
    "sfx/bike_engine_idle.caf",
    "sfx/bike_engine_up_loop2.caf",
    "sfx/bike_engine_rev_1.caf",
    "sfx/bike_engine_rev_2.caf",
    "sfx/bike_engine_rev_3.caf",
    "sfx/bike_engine_down_1.caf",
    "sfx/bike_engine_down_2.caf",
    "sfx/bike_engine_down_3.caf",
    "sfx/bike_engine_down_4.caf",
    "sfx/barrel_explodes_1.caf",
    "sfx/barrel_explodes_2.caf",
    "sfx/barrel_explodes_3.caf",
    "sfx/barrel_explodes_4.caf",
    "sfx/coin_pickup.caf",
    "sfx/bike_tire_hit_1.caf",
    "sfx/bike_tire_hit_2.caf",
    "sfx/bike_tire_hit_3.caf",
    "sfx/bike_ground_impact_1.caf",
    "sfx/bike_ground_impact_2.caf",
    "sfx/bike_ground_impact_3.caf",
    "sfx/bike_ramp_impact_1.caf",
    "sfx/bike_ramp_impact_2.caf",
    "sfx/bike_ramp_impact_3.caf",
    "sfx/bike_braking_ground_1.caf",
    "sfx/bike_braking_ground_2.caf",
    "sfx/bike_braking_ramp_1.caf",
    "sfx/bike_braking_ramp_2.caf",
    "sfx/bike_braking_ramp_3.caf",
    "sfx/bike_braking_ramp_4.caf",
    "sfx/bike_fall_apart_0.caf",
    "sfx/bike_fall_apart_1.caf",
    "sfx/bike_fall_apart_3.caf",
    "sfx/bike_fall_apart_5.caf",
    "sfx/impact_1.caf",
    "sfx/impact_2.caf",
    "sfx/impact_3.caf",
    "sfx/audience_feedback_1.caf",
    "sfx/audience_feedback_2.caf",
    "sfx/audience_feedback_3.caf",
    "sfx/audience_feedback_4.caf",
    "sfx/audience_feedback_5.caf",
    "sfx/audience_feedback_6.caf",
    "sfx/audience_feedback_8.caf",
    "sfx/audience_feedback_9.caf",
    "sfx/audience_feedback_10.caf",
    "sfx/audience_feedback_11.caf",
    "sfx/audience_feedback_12.caf",
    "sfx/audience_feedback_13.caf",
    "sfx/audience_feedback_14.caf",
    "sfx/card_turn_over_5.caf",
    "sfx/button_down_1.caf",
    "sfx/button_up_1.caf",
    "sfx/finish_line_reached_beats_time_3.caf",
    "sfx/squash01.caf",
    "sfx/squash02.caf",
    "sfx/squash03.caf",
    "sfx/squash04.caf",
    "sfx/menu_card_hit_star.caf",
    "sfx/menu_card_move.caf",
    "sfx/menu_final_score_star_1.caf",
    "sfx/menu_final_score_star_2.caf",
    "sfx/menu_final_score_star_3.caf",
    "sfx/menu_level_easy.caf",
    "sfx/menu_level_medium.caf",
    "sfx/menu_level_hard.caf",
    "sfx/menu_level_extreme.caf",
    "sfx/sheep_1.caf",
    "sfx/sheep_2.caf",
    "sfx/moose_1.caf",
    "sfx/moose_2.caf",
    "sfx/ice_01.caf",
    "sfx/ice_02.caf",
    "sfx/ice_03.caf",
    "sfx/ice_04.caf"};

// Sound ids the game plays by name, and the groups it picks from at random (first, count).
enum SoundId : int32_t {
  kSoundEngineIdle = 0,
  kSoundEngineUpLoop = 1,
  kSoundEngineRev = 2,       // 3 of them
  kSoundEngineDown = 5,      // 4
  kSoundBarrelExplodes = 9,  // 4
  kSoundCoinPickup = 13,
  kSoundTyreHit = 14,       // 3
  kSoundGroundImpact = 17,  // 3
  kSoundRampImpact = 20,    // 3
  kSoundBraking = 23,       // 6
  kSoundFallApart = 29,     // 4
  kSoundImpact = 33,        // 3
  kSoundAudience = 36,      // 13
  kSoundButtonDown = 50,
  kSoundButtonUp = 51,
  kSoundFinishLine = 52,
  kSoundSquash = 53,  // 4
  kSoundIce = 70,     // 4
};

// Entries 0 and 3 name the same file, and entries 1 and 7; each entry has a slot of its own.
inline constexpr std::array<const char*, kHumanVoiceCount> kHumanVoiceFiles = {
    "sfx/Hurt17.caf",          "sfx/Hurt28.caf",          "sfx/Hurt13.caf",   "sfx/Hurt17.caf",
    "sfx/Hurt19.caf",          "sfx/Hurt20.caf",          "sfx/Hurt24.caf",   "sfx/Hurt28.caf",
    "sfx/Hurt37.caf",          "sfx/Hurt40.caf",          "sfx/Hurt43.caf",   "sfx/Hurt44.caf",
    "sfx/Hurt48.caf",          "sfx/Hurt54.caf",          "sfx/Hurt59.caf",   "sfx/Hurt61.caf",
    "sfx/Hurt63.caf",          "sfx/Idle12.caf",          "sfx/Laugh30.caf",  "sfx/Laugh17.caf",
    "sfx/Laugh08.caf",         "sfx/Laugh09.caf",         "sfx/Laugh10.caf",  "sfx/AlmostTripped01.caf",
    "sfx/AlmostTripped29.caf", "sfx/AlmostTripped33.caf", "sfx/Yeehaa20.caf", "sfx/Laugh21.caf",
    "sfx/Laugh22.caf",         "sfx/OYeah16.caf",         "sfx/Yeehaa25.caf", "sfx/Yeehaa26.caf"};

inline constexpr std::array<const char*, kZadodizVoiceCount> kZadodizVoiceFiles = {
    "sfx/zadodiz_cough_1.caf",      "sfx/zadodiz_cough_2.caf",      "sfx/zadodiz_die_1.caf",
    "sfx/zadodiz_die_2.caf",        "sfx/zadodiz_whine_1.caf",      "sfx/zadodiz_whine_2.caf",
    "sfx/zadodiz_fall_1.caf",       "sfx/zadodiz_fall_2.caf",       "sfx/zadodiz_fall_3.caf",
    "sfx/zadodiz_fall_4.caf",       "sfx/zadodiz_happy_1.caf",      "sfx/zadodiz_happy_2.caf",
    "sfx/zadodiz_chkpnt_1.caf",     "sfx/zadodiz_chkpnt_2.caf",     "sfx/zadodiz_chkpnt_3.caf",
    "sfx/zadodiz_chkpnt_4.caf",     "sfx/zadodiz_chkpnt_5.caf",     "sfx/zadodiz_jump_1.caf",
    "sfx/zadodiz_jump_2.caf",       "sfx/zadodiz_jump_3.caf",       "sfx/zadodiz_jump_4.caf",
    "sfx/zadodiz_wheel_flip_1.caf", "sfx/zadodiz_wheel_flip_2.caf", "sfx/zadodiz_balance_1.caf",
    "sfx/zadodiz_balance_2.caf"};

// Level themes 0..5; themes 2 to 5 share the desert track, each loaded as a track of its own.
inline constexpr std::array<const char*, kThemeMusicCount> kThemeMusicFiles = {
    "mus/Green_Hills_atmo_loop.mp3", "mus/Cold_Mountains_atmo_loop.mp3", "mus/Desert_atmo_loop.mp3",
    "mus/Desert_atmo_loop.mp3",      "mus/Desert_atmo_loop.mp3",         "mus/Desert_atmo_loop.mp3"};

inline constexpr const char* kMenuMusicFile = "mus/Tavern.mp3";

// Which voice set a rider speaks with, by character 0..5; numbers outside the table (from a
// preferences file made anywhere) have none.
enum class VoiceSet : int32_t { Human, Zadodiz, None };
inline constexpr std::array<VoiceSet, 6> kCharacterVoices = {VoiceSet::Human, VoiceSet::Human,   VoiceSet::Zadodiz,
                                                             VoiceSet::Human, VoiceSet::Zadodiz, VoiceSet::None};
inline constexpr VoiceSet characterVoices(int32_t character) {
  return character >= 0 && character < int32_t(kCharacterVoices.size()) ? kCharacterVoices[size_t(character)]
                                                                        : VoiceSet::None;
}
