/*
 * Constant name tables that tie each atlas the game loads to the sprite names looked up in it, and
 * each theme, rider and figure to its models and atlas. Every table is an inline constexpr array
 * of string literals, so each program has one definition of it and nothing can change it while the
 * program runs. `NameList` spans give a uniform view over arrays of any length, and over single
 * constants wrapped as one-element spans. `AtlasGroup` joins a folder, the atlases and a sprite
 * list, and `kSpriteGroups` gathers those triples into the one table the generator and the audit
 * walk. Tables such as `kThemes`, `kCharacters`, `kMaterialSprites` and `kParticleSprites` carry
 * meaning in their position or id, so reordering them changes what the game draws.
 */
#pragma once
// Every atlas, sprite, font and effect name the game asks the resource tree for, written
// once. The loaders look the sprites up by these names, the resource generator paints and
// packs exactly these, and the resource audit test checks the generated tree against them,
// so a name can only change in one place. Plain constant data: nothing here depends on the
// engine or the game.
//
// Sprite names are given as the code asks for them, extension included; the resource
// manager drops the extension when it looks a name up, so the atlas lists carry the names
// without it.
#include <array>
#include <span>

namespace rv::names {

using NameList = std::span<const char* const>;

// A model node named after a caster with this ending is the coarse closed shape its shadow
// volume is built from. Such nodes come after every other node and are never drawn.
inline constexpr const char* kShadowCasterSuffix = "-shadow";

// ---- Interface atlases ("20/ButtonsAndUIAtlas", "…2", "…3"), looked up at start-up ----
inline constexpr const char* kUiAtlases[] = {"20/ButtonsAndUIAtlas", "20/ButtonsAndUIAtlas2", "20/ButtonsAndUIAtlas3"};
// Shared by all three interface atlases: the group is painted as one list spread over the three,
// so a sprite may land in any of them. `kSpriteGroups` lists `kUiAtlases` twice, with this list
// and with the character-panel list, so the three atlases together must hold both. The lookup
// drops the extension, so "Menu-Item-Back.tga" is found as "Menu-Item-Back"; a new entry needs its
// extension here but not in the atlas.
inline constexpr const char* kUiSprites[] = {"black.png",
                                             "red01.png",
                                             "Leaderboards-Background.tga",
                                             "Button-Blue-Thick.png",
                                             "Button-Blue-Thick-Pressed.png",
                                             "Button-Blue-Thin.png",
                                             "Button-Blue-Thin-Pressed.png",
                                             "Menu-Item-Back.tga",
                                             "Menu-Item-Back-Pressed.tga",
                                             "Menu-Item-Options.tga",
                                             "Menu-Item-Options-Pressed.tga",
                                             "Level-Editor-Pause-Background.png",
                                             "Menu-Item-Easy.tga",
                                             "Menu-Item-Easy-Blue.tga",
                                             "Menu-Item-Easy-Pressed.tga",
                                             "Menu-Item-Medium.tga",
                                             "Menu-Item-Medium-Pressed.tga",
                                             "Menu-Item-Hard.tga",
                                             "Menu-Item-Hard-Pressed.tga",
                                             "Menu-Item-Extreme.tga",
                                             "Menu-Item-Extreme-Pressed.tga",
                                             "Menu-Item-Editor.tga",
                                             "Menu-Item-Editor-Pressed.tga",
                                             "Menu-Item-Bottom-Bar.tga",
                                             "Menu-Item-NotificationBubble.tga",
                                             "LevelSelect-Background-01.png",
                                             "Menu-Item-Icon-Empty.tga",
                                             "Menu-Item-Icon-Checkpoints-01-Extra.tga",
                                             "Menu-Item-Icon-Checkpoints-02-Some.tga",
                                             "Menu-Item-Icon-Checkpoints-03-None.tga",
                                             "Menu-Item-Icon-Golden-Pellino.tga",
                                             "Settings-Slider.tga",
                                             "Settings-Slider-Button.tga",
                                             "Menu-Item-Checkpoints-01-Extra.tga",
                                             "Menu-Item-Checkpoints-02-Some.tga",
                                             "Menu-Item-Checkpoints-03-None.tga",
                                             "vignette01bottom.png",
                                             "Menu-Item-Achievements.tga",
                                             "Menu-Item-Achievements-Pressed.tga",
                                             "Menu-Item-Leaderboards.tga",
                                             "Menu-Item-Leaderboards-Pressed.tga",
                                             "Menu-Item-NextLevel.tga",
                                             "Menu-Item-NextLevel-Pressed.tga",
                                             "Menu-Item-UnlockNext.tga",
                                             "Menu-Item-UnlockNext-Pressed.tga",
                                             "Menu-Item-PlayAgain.tga",
                                             "Menu-Item-PlayAgain-Pressed.tga",
                                             "Menu-Item-LevelList.tga",
                                             "Menu-Item-LevelList-Pressed.tga",
                                             "Menu-Item-Resume.tga",
                                             "Menu-Item-Resume-Pressed.tga",
                                             "Menu-Item-EditLevel.tga",
                                             "Menu-Item-EditLevel-Pressed.tga",
                                             "Menu-Item-Download.tga",
                                             "Menu-Item-Download-Pressed.tga",
                                             "Loading-01.tga",
                                             "Loading-02.tga",
                                             "Loading-03.tga",
                                             "Loading-04.tga",
                                             "Loading-05.tga",
                                             "Button-Twitter.tga",
                                             "Button-Twitter-Pressed.tga",
                                             "button_accelerate.tga",
                                             "button_accelerate_pressed.tga",
                                             "button_brake.tga",
                                             "button_brake_pressed.tga",
                                             "button_lean_left.tga",
                                             "button_lean_left_pressed.tga",
                                             "button_lean_right.tga",
                                             "button_lean_right_pressed.tga",
                                             "button_meter.tga",
                                             "Plate-NewRecord.tga",
                                             "Plate-Crashed.tga",
                                             "Level-Editor-Item-EditLevel.tga",
                                             "Level-Editor-Item-EditLevel-Pressed.tga",
                                             "Settings-Twitter.tga",
                                             "Settings-Blogspot.tga",
                                             "Settings-Facebook.tga",
                                             "Tutorial-Gradient-01.tga",
                                             "Tutorial-Gradient-02.tga",
                                             "le_icon_edit.png",
                                             "button_pause.tga",
                                             "button_pause_pressed.tga",
                                             "button_resume.tga",
                                             "button_restart.tga",
                                             "button_retry.tga",
                                             "button_retry_pressed.tga",
                                             "button_camera.tga",
                                             "button_camera_pressed.tga",
                                             "watch-replay-button-example.png",
                                             "watch-replays-button-example.png",
                                             "le_icon_delete2.png",
                                             "white01.png",
                                             "Menu-Item-Facebook.tga"};

// The character-selection panel of the main menu looks these up by name while the
// interface atlases are loaded; they live there too.
inline constexpr const char* kCharacterPanelSprites[] = {"Store-Selector-Title.tga",
                                                         "Store-Selector-BackgroundBlue.tga",
                                                         "Store-Selector-BackgroundBrown.tga",
                                                         "Store-Selector-Frame.tga",
                                                         "Store-Selector-Description.tga",
                                                         "Store-Selector-Character-MrCool.tga",
                                                         "Store-Selector-Character-YoungTolvar.tga",
                                                         "Store-Selector-Character-Zadodiz.tga",
                                                         "Store-Selector-Character-Santa.tga",
                                                         "Store-Selector-Character-Vazivadu.tga",
                                                         "Store-Selector-Character-Rallyvane.tga"};

// ---- Desktop atlases, in the second resource manager (the "myResourcesMAC/" folder) ----
inline constexpr const char* kMacAtlas = "MacAtlas";
// Sprites from the desktop folder; their group in `kSpriteGroups` is tagged `Folder::Mac`, so they
// are packed into `kMacAtlas` and never into the data-folder interface atlases.
inline constexpr const char* kMacSprites[] = {"Tutorial-ButtonFrame-Mac.tga",    "Tutorial-ButtonArrow-Mac.png",
                                              "Plate-Crashed-Mac.tga",           "Menu-Item-Exit-Mac.tga",
                                              "Menu-Item-Exit-Mac-Pressed.tga",  "Achievement-GameCompleted.png",
                                              "Achievement-SharingIsCaring.png", "Achievement-TavernDoor.png",
                                              "Achievement-EasyStars.png",       "Achievement-Vedaredoz.png"};
// A lone atlas, so `kSpriteGroups` wraps it with `NameList(&kSplashAtlas, 1)`; this works because
// the constant has static storage and its address is a constant expression.
inline constexpr const char* kSplashAtlas = "MacSplashScreenAtlas";
// The only sprite the splash atlas carries, wrapped as a one-element span in the same way as its
// atlas.
inline constexpr const char* kSplashSprite = "SplashScreen.png";

// ---- Element atlases, loaded at start-up and kept for the run ----
inline constexpr const char* kElementAtlases[] = {"20/ElementsAndSpritesAtlas", "20/ElementsAndSpritesAtlas2"};
// In `kSpriteGroups` this atlas gets the same five lists as `kElementAtlases` (materials, signs,
// effects, checkpoint beam, minimap). A sprite added to any of those lists must therefore be
// painted into both the pair and this single atlas, or the audit will find it missing from one.
inline constexpr const char* kElementAtlasLow = "20/ElementsAndSpritesAtlasLow";
// The surface materials in the game's texture order (an element's `texture_id`).
inline constexpr const char* kMaterialSprites[] = {"Material-Wood-01.png", "Material-Rock-01.png",
                                                   "Material-Rock-02.png", "Material-Ice-01.png",
                                                   "Material-Dynamic-01.png"};
// The sign sprites are numbered 01 to 25, 25 entries in order, so the entry at position i is
// "Sign-" followed by i + 1 in two digits; position 0 is "Sign-01.tga".
inline constexpr const char* kSignSprites[] = {
    "Sign-01.tga", "Sign-02.tga", "Sign-03.tga", "Sign-04.tga", "Sign-05.tga", "Sign-06.tga", "Sign-07.tga",
    "Sign-08.tga", "Sign-09.tga", "Sign-10.tga", "Sign-11.tga", "Sign-12.tga", "Sign-13.tga", "Sign-14.tga",
    "Sign-15.tga", "Sign-16.tga", "Sign-17.tga", "Sign-18.tga", "Sign-19.tga", "Sign-20.tga", "Sign-21.tga",
    "Sign-22.tga", "Sign-23.tga", "Sign-24.tga", "Sign-25.tga"};
// Effect sprites, in the order the loader looks them up.
inline constexpr const char* kEffectSprites[] = {"smoke02.png",
                                                 "dust01.png",
                                                 "explosion03.png",
                                                 "Green-Light.tga",
                                                 "Effect-GlowYellow.tga",
                                                 "le_barrel_01_destroyed.png",
                                                 "le_bomb_01_destroyed.png"};
// The particle sprites by particle texture id (91 to 95), painted for what the game emits
// under each id: wheel dust, sparks and fire (drawn additively), smoke, the checkpoint
// burst and the exhaust flame.
struct ParticleSprite {
  // The particle texture id the game emits; in this table the ids run from 91 to 95, one per
  // entry.
  int textureId;
  // The sprite drawn for that id, written with its extension like every other sprite name here.
  const char* sprite;
};
// Id 93, for example, maps to "smoke02.png". This table has no entry of its own in
// `kSpriteGroups`: its five sprites reach the element atlases because each of them also appears in
// `kEffectSprites`. A new particle sprite therefore has to be added there as well, or no atlas
// will carry it.
inline constexpr ParticleSprite kParticleSprites[] = {{91, "dust01.png"},
                                                      {92, "explosion03.png"},
                                                      {93, "smoke02.png"},
                                                      {94, "Green-Light.tga"},
                                                      {95, "Effect-GlowYellow.tga"}};
// A single sprite, so `kSpriteGroups` wraps it as a one-element span, once for the element atlas
// pair and once for the low atlas.
inline constexpr const char* kCheckpointBeamSprite = "le_checkpoint_beam.tga";
// The first six entries are per-rider markers and the last two are checkpoint markers. This order
// is not the `player_character` order of `kCharacters`, so a rider index cannot be used to pick an
// entry here.
inline constexpr const char* kMinimapSprites[] = {
    "Minimap-Character-Rallyvane.tga", "Minimap-Character-Zadodiz.tga",  "Minimap-Character-MrCool.tga",
    "Minimap-Character-Santa.tga",     "Minimap-Character-Vazivadu.tga", "Minimap-Character-YoungTolvar.tga",
    "Minimap-Checkpoint-Red.tga",      "Minimap-Checkpoint-Yellow.tga"};

// ---- Per-screen atlases ----
inline constexpr const char* kTutorialAtlas = "20/TutorialAtlas";
// Only the first two tutorial screens live in this atlas; screens 03 and 04 are listed in
// `kEditorSprites` and are packed with the editor atlas instead.
inline constexpr const char* kTutorialSprites[] = {"Tutorial-Screen-01.tga", "Tutorial-Screen-02.tga"};

// Both card atlases are always loaded together and share `kCardSprites`, which the generator
// spreads over the pair.
inline constexpr const char* kCardAtlases[] = {"20/CardsAtlas", "20/CardsAtlas2"};
// Cards for the built-in difficulties each come in a normal and a "Locked" form, and both forms
// must be present. The tags and create/download buttons are packed here with the cards, not in the
// interface atlases.
inline constexpr const char* kCardSprites[] = {"Card-00-Tutorial.tga",
                                               "Card-01-Easy.tga",
                                               "Card-Locked-01-Easy.tga",
                                               "Card-02-Medium.tga",
                                               "Card-Locked-02-Medium.tga",
                                               "Card-03-Hard.tga",
                                               "Card-Locked-03-Hard.tga",
                                               "Card-04-Extreme.tga",
                                               "Card-Locked-04-Extreme.tga",
                                               "Card-Shadow.png",
                                               "Card-05-User.tga",
                                               "Card-06-UserMenu.tga",
                                               "Card-Number-Plate.png",
                                               "Card-07-Joker-Tolvar.tga",
                                               "Card-08-Joker-Pellino.tga",
                                               "Card-10-More.png",
                                               "Card-Tag-Online.png",
                                               "Card-Tag-Downloaded.png",
                                               "Card-Tag-MyLevel.png",
                                               "Card-Tag-NewLevel.png",
                                               "Card-Tag-FeaturedUserLevel.tga",
                                               "Card-Tag-ContestWinner.tga",
                                               "Button-Create.tga",
                                               "Button-Create-Pressed.tga",
                                               "Button-Download.tga",
                                               "Button-Download-Pressed.tga"};

// A single atlas; `kSpriteGroups` pairs it with `kEditorSprites` through `NameList(&kEditorAtlas,
// 1)`.
inline constexpr const char* kEditorAtlas = "20/LevelEditorAtlas";
// Holds each theme's `editorIcon` from `kThemes`, so those icons reach an atlas through this list.
// A theme icon added to `kThemes` must also be added here, or the generator will not pack it. The
// list also carries two tutorial screens that are not in `kTutorialSprites`.
inline constexpr const char* kEditorSprites[] = {"le_halo3.png",
                                                 "le_halo3_norotate.png",
                                                 "Level-Editor-Item-TestLevel.tga",
                                                 "Level-Editor-Item-TestLevel-Pressed.tga",
                                                 "Level-Editor-Item-Camera.tga",
                                                 "Level-Editor-Item-Camera-Pressed.tga",
                                                 "Level-Editor-Item-Delete.tga",
                                                 "Level-Editor-Item-Delete-Pressed.tga",
                                                 "Level-Editor-Item-Locations.tga",
                                                 "Level-Editor-Item-Locations-Pressed.tga",
                                                 "Level-Editor-Item-Texture.tga",
                                                 "Level-Editor-Item-Texture-Pressed.tga",
                                                 "Level-Editor-Item-SnapOff.tga",
                                                 "Level-Editor-Item-SnapOff-Pressed.tga",
                                                 "Level-Editor-Item-SnapOn.tga",
                                                 "Level-Editor-Item-SnapOn-Pressed.tga",
                                                 "Level-Editor-LevelName-InputArea.png",
                                                 "Level-Editor-No1.png",
                                                 "Level-Editor-No2.png",
                                                 "Level-Editor-OK-Sign.png",
                                                 "Level-Editor-Theme-GreenHills.tga",
                                                 "Level-Editor-Theme-ColdMountains.tga",
                                                 "Level-Editor-Theme-Desert.tga",
                                                 "Level-Editor-Theme-BlueNight.tga",
                                                 "Level-Editor-Theme-HardRocks.tga",
                                                 "Level-Editor-Theme-Moon.tga",
                                                 "Level-Editor-Difficulty-Easy.tga",
                                                 "Level-Editor-Difficulty-Medium.tga",
                                                 "Level-Editor-Difficulty-Hard.tga",
                                                 "Level-Editor-Difficulty-Extreme.tga",
                                                 "Level-Editor-Item-Light.tga",
                                                 "Level-Editor-Item-Light-Pressed.tga",
                                                 "Level-Editor-Item-LightDirection.tga",
                                                 "Level-Editor-Item-LightHeight-Handle.tga",
                                                 "Level-Editor-Item-LightHeight.tga",
                                                 "Tutorial-Screen-03.tga",
                                                 "Tutorial-Screen-04.tga"};

// ---- Level themes (`LevelTheme` 0..5): atlas (loaded as "20/" + name), sky sprite, models ----
struct Theme {
  // Short label for the theme; the loaded atlas path comes from `atlas`, not from this field.
  const char* name;
  // The full atlas path with its "20/" prefix already included, so it is used as written, e.g.
  // "20/ThemeDesertAtlas" for the third entry.
  const char* atlas;
  // Sky sprite looked up in the theme's own atlas. Theme atlases are not in `kSpriteGroups`, so
  // this field is what names the sprite for that atlas.
  const char* sky;
  // Model for the level's base geometry; its textures come from the theme atlas loaded with it.
  const char* baseModel;
  // Model holding the theme's element meshes, loaded with the base model for the same theme.
  const char* elementsModel;
  // Must match an entry of `kEditorSprites`; that list is how the icon gets packed into the editor
  // atlas.
  const char* editorIcon;
};
// Indexed directly by the `LevelTheme` value, so entry 0 is GreenHills and entry 5 is Moon.
// Inserting or reordering entries changes which theme every saved level value selects, and there
// are exactly six entries for the values 0 to 5.
inline constexpr Theme kThemes[] = {
    {"GreenHills", "20/ThemeGreenHillsAtlas", "Theme-GreenHills-Sky.png", "level_base_greenhills.pod",
     "level_elements_greenhills.pod", "Level-Editor-Theme-GreenHills.tga"},
    {"ColdMountains", "20/ThemeColdMountainsAtlas", "ColdMountains-Sky.png", "level_base_coldmountains.pod",
     "level_elements_coldmountains.pod", "Level-Editor-Theme-ColdMountains.tga"},
    {"Desert", "20/ThemeDesertAtlas", "Desert-Sky.png", "level_base_desert.pod", "level_elements_desert.pod",
     "Level-Editor-Theme-Desert.tga"},
    {"BlueNight", "20/ThemeBlueNightAtlas", "BlueNight-Sky.png", "level_base_bluenight.pod",
     "level_elements_bluenight.pod", "Level-Editor-Theme-BlueNight.tga"},
    {"HardRocks", "20/ThemeHardRocksAtlas", "HardRocks-Sky.png", "level_base_hardrocks.pod",
     "level_elements_hardrocks.pod", "Level-Editor-Theme-HardRocks.tga"},
    {"Moon", "20/ThemeMoonAtlas", "Moon-Sky.png", "level_base_moon.pod", "level_elements_moon.pod",
     "Level-Editor-Theme-Moon.tga"},
};

// ---- Riders (`player_character` 0..5) ----
struct Character {
  // Rider model for this character; drawn with `bikeModel` and textured from `atlas`.
  const char* driverModel;
  // Each rider has a separate bike model, and its textures come from the same per-rider atlas as
  // the driver.
  const char* bikeModel;
  // One atlas holds both the driver's and the bike's textures; the wheels are kept apart in
  // `kBikeWheelAtlas`.
  const char* atlas;
};
// Position is the `player_character` value: 0 gives "driver_youngtolvar.pod" with
// "bike_american.pod". The panel and minimap lists elsewhere in this file follow their own order,
// so only this table may be indexed by that value.
inline constexpr Character kCharacters[] = {
    {"driver_youngtolvar.pod", "bike_american.pod", "20/YoungTolvarAndBikeAtlas"},
    {"driver_tolvar.pod", "bike_red.pod", "20/RallyvaneAndBikeAtlas"},
    {"driver_zadodiz.pod", "bike_yellow.pod", "20/ZadodizAndBikeAtlas"},
    {"driver_santa.pod", "bike_white.pod", "20/SantaAndBikeAtlas"},
    {"driver_vazivadu.pod", "bike_black.pod", "20/VazivaduAndBikeAtlas"},
    {"driver_mrcool.pod", "bike_cool.pod", "20/MrCoolAndBikeAtlas"},
};
// A single atlas kept outside `kCharacters`, so it is one shared name rather than one per rider
// entry.
inline constexpr const char* kBikeWheelAtlas = "20/BikeWheelAtlas";

// ---- Figures and menu scenes: each atlas with the model whose textures it carries ----
struct ModelAtlas {
  // Atlas path with its "20/" prefix, loaded for the paired model.
  const char* atlas;
  // The model whose textures the paired atlas holds; the model name is the only link between the
  // two.
  const char* model;
};
// Three figure atlases, each paired with the one model it textures; unlike `kThemes` and
// `kCharacters`, position here carries no game value.
inline constexpr ModelAtlas kFigureAtlases[] = {
    {"20/Pellino", "pellino.pod"}, {"20/YoungPellino", "YoungPellino.pod"}, {"20/Skull", "Skull.pod"}};
// Carries the menu's rider and bike textures; it is a single name with no model paired to it in
// this file.
inline constexpr const char* kMainMenuCharactersAtlas = "20/MainMenuCharactersAndBikesAtlas";
// Paired in practice with `kMainMenuSceneModel` below; the two are kept as separate constants, not
// as a `ModelAtlas` entry.
inline constexpr const char* kMainMenuSceneAtlas = "20/MainMenuSceneAtlas";
// The main menu's scene model, whose textures come from `kMainMenuSceneAtlas`.
inline constexpr const char* kMainMenuSceneModel = "main_menu_scene_normals.pod";
// Models loaded at start-up whose textures the element atlases carry.
inline constexpr const char* kStartupModels[] = {
    "le_coin_gold.pod",      "le_goldenpellino.pod",     "star.pod",
    "star_silverborder.pod", "star_empty.pod",           "star_silverborder_empty.pod",
    "Constant/le_start.pod", "Constant/le_finish_02.pod"};

// ---- Fonts: "Fonts/" + name + ".fnt", each with its page sprite of that name in the font
// atlas; effects: name + ".xtfx" ----
inline constexpr const char* kFontAtlas = "Fonts/FontAtlas";
// "Aldo_0", for example, is read from "Fonts/Aldo_0.fnt", and its page is the sprite "Aldo_0" in
// "Fonts/FontAtlas". Renaming a font therefore means renaming its file and its page sprite
// together.
inline constexpr const char* kFonts[] = {"Aldo_0", "Aldo_outline_0"};
// The ".xtfx" extension is added at load time, so "Effects/Opaque_mac" opens
// "Effects/Opaque_mac.xtfx". Every entry carries its "Effects/" folder and the "_mac" ending in
// the name itself.
inline constexpr const char* kEffects[] = {"Effects/Opaque_mac",
                                           "Effects/OpaqueShadow_mac",
                                           "Effects/OpaqueColorize_mac",
                                           "Effects/DepthlessOpaque_mac",
                                           "Effects/AlphaTest_mac",
                                           "Effects/AlphaTestAndBlendColorize_mac",
                                           "Effects/AdditiveAlphaTestAndBlendColorize_mac",
                                           "Effects/AlphaTestAndBlendColorizeWriteDepth_mac",
                                           "Effects/DepthlessAlphaBlendColorize_mac",
                                           "Effects/DepthlessMultiplyColorize_mac",
                                           "Effects/ShadowMapOpaque_mac",
                                           "Effects/Test_mac",
                                           "Effects/Shadow_mac",
                                           "Effects/Text_mac"};

// Which resource folder an atlas lives in.
enum class Folder { Data, Mac };

// One atlas the game loads and the sprite names the code looks up in it. Groups of
// atlases that are always loaded together ("…", "…2", "…3") share one name list: the
// generator spreads the sprites over the group.
struct AtlasGroup {
  // Picks the resource folder: `Data` for the "20/…" atlases, `Mac` for the desktop folder's
  // manager; a group must use the folder its atlases are actually loaded from.
  Folder folder;
  // One or more atlases that are always loaded together. A single atlas is wrapped as
  // `NameList(&name, 1)`, and the same group may appear in several entries, each with its own
  // sprite list.
  NameList atlases;
  // Sprite names with extensions, looked up once the atlases are loaded. The whole list is spread
  // over the atlases of the group, so a sprite is found in exactly one of them but no particular
  // one.
  NameList sprites;
};

// The sprite lists the loaders look up, by the atlases they look them up after.
inline constexpr AtlasGroup kSpriteGroups[] = {
    {Folder::Data, kUiAtlases, kUiSprites},
    {Folder::Data, kUiAtlases, kCharacterPanelSprites},
    {Folder::Mac, NameList(&kMacAtlas, 1), kMacSprites},
    {Folder::Mac, NameList(&kSplashAtlas, 1), NameList(&kSplashSprite, 1)},
    {Folder::Data, kElementAtlases, kMaterialSprites},
    {Folder::Data, kElementAtlases, kSignSprites},
    {Folder::Data, kElementAtlases, kEffectSprites},
    {Folder::Data, kElementAtlases, NameList(&kCheckpointBeamSprite, 1)},
    {Folder::Data, kElementAtlases, kMinimapSprites},
    {Folder::Data, NameList(&kElementAtlasLow, 1), kMaterialSprites},
    {Folder::Data, NameList(&kElementAtlasLow, 1), kSignSprites},
    {Folder::Data, NameList(&kElementAtlasLow, 1), kEffectSprites},
    {Folder::Data, NameList(&kElementAtlasLow, 1), NameList(&kCheckpointBeamSprite, 1)},
    {Folder::Data, NameList(&kElementAtlasLow, 1), kMinimapSprites},
    {Folder::Data, NameList(&kTutorialAtlas, 1), kTutorialSprites},
    {Folder::Data, kCardAtlases, kCardSprites},
    {Folder::Data, NameList(&kEditorAtlas, 1), kEditorSprites},
};

}  // namespace rv::names
