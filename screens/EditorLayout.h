#pragma once
// Where the level editor (game state 9) puts what can be pressed: its tool buttons, the
// selected element's buttons and the palette strip along the left edge. The overlay draws
// them here and the editor's touch blocks test the pointer against the same rectangles.
#include <cstdint>

#include "screens/Layout.h"

class GameData;

// The editor's pictures.
inline constexpr const char* kEditorTestRide = "Level-Editor-Item-TestLevel.tga";
inline constexpr const char* kEditorTestRidePressed = "Level-Editor-Item-TestLevel-Pressed.tga";
inline constexpr const char* kEditorMenu = "button_pause.tga";
inline constexpr const char* kEditorMenuPressed = "button_pause_pressed.tga";
inline constexpr const char* kEditorDelete = "Level-Editor-Item-Delete.tga";
inline constexpr const char* kEditorDeletePressed = "Level-Editor-Item-Delete-Pressed.tga";
inline constexpr const char* kEditorSnapOn = "Level-Editor-Item-SnapOn.tga";
inline constexpr const char* kEditorSnapOnPressed = "Level-Editor-Item-SnapOn-Pressed.tga";
inline constexpr const char* kEditorSnapOff = "Level-Editor-Item-SnapOff.tga";
inline constexpr const char* kEditorSnapOffPressed = "Level-Editor-Item-SnapOff-Pressed.tga";
inline constexpr const char* kEditorLocations = "Level-Editor-Item-Locations.tga";
inline constexpr const char* kEditorLocationsPressed = "Level-Editor-Item-Locations-Pressed.tga";
inline constexpr const char* kEditorZoom = "Level-Editor-Item-Camera.tga";
inline constexpr const char* kEditorZoomPressed = "Level-Editor-Item-Camera-Pressed.tga";
inline constexpr const char* kEditorTexture = "Level-Editor-Item-Texture.tga";
inline constexpr const char* kEditorTexturePressed = "Level-Editor-Item-Texture-Pressed.tga";

// The palette strip's slots are this many pixels (times the ui scale) apart.
inline constexpr float kPaletteSlotPitch = 90.0f;

struct EditorLayout {
  // In the order the overlay draws them. The delete and zoom buttons answer on an area a
  // fifth larger than drawn (their bottom-right corner stays), so a hurried press on their
  // edge still lands; the snap button is pressed on the snap-on picture's area either way.
  LayoutButton menu, zoom, snap, locations, testRide, remove, texture;
  OverlayRect strip;  // the palette strip: the left tenth of the screen, full height
};

// The layout at this frame's metrics; `snapOn` picks the snap button's picture.
EditorLayout editorLayout(const UiMetrics& m, SpriteSizes& sizes, bool snapOn);
