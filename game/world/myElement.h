#pragma once
// One placed object of a level: a prop, crate, coin, pumpkin, checkpoint, sign, background
// piece or the golden figure. Level elements are copies of the editor palette's template
// of their kind; the store in GameData holds them (see ElementStore.h).
//
// Plain data: every field is public and read or written directly. The outline buffer and
// the three-float position and bounding-sphere centre also have the accessors below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameRecords.h"
#include "scene/PodScene.h"
#include "scene/ToolMaths.h"

class b2Body;

// Element kinds (the uid of the palette entry an element was made from) that the world
// treats specially; the whole catalogue is the editor's.
enum LevelElementType : std::int32_t {
  kElementStart = 7,
  kElementFinish = 8,
  kElementCheckpoint = 11,
  kElementCoin = 15,
  kElementBomb = 28,
  kElementPumpkin = 56,
  kElementCheckpointAlt = 58,
  kElementGoldenFigure = 59,
  kElementGiantPumpkin = 60,
};

class myElement {
 public:
  // Copying copies everything, outline buffer included: palette templates become level
  // elements this way. The body pointer is copied as it stands, so copy templates (which
  // have none), not placed elements.

  std::int32_t uid = 0;           // unique within the store; the element's body carries it
  std::int32_t type = 0;          // element kind (LevelElementType)
  ToolMATRIXf local_transform{};  // model matrix of the mesh node
  SPODMesh mesh{};                // the model's mesh record; vertex data stays the model's
  GameVec3 bs_center;             // bounding-sphere centre
  float bs_radius = 0.0f;         // bounding-sphere radius, level units
  float width = 0.0f;             // extent of the vertex positions in x
  float height = 0.0f;            // and in y
  GameVec3 translation;           // level units; z is the kind's depth offset
  SPODMaterial material{};        // the model's material record
  std::int32_t material_id = 0;   // index of that material in the model
  std::string name;               // mesh node name; only "le_" names get a body
  GamePoint n;                    // kept for the record layout; nothing uses it
  std::int32_t tri_count = 0;
  bool can_change_texture = false;  // the kind offers texture variants
  std::int32_t texture_id = 0;      // chosen variant; 3 and 4 change the physics
  std::vector<float> edge;          // outline: edge_count segments x1, y1, x2, y2 (model frame, metres)
  std::int32_t edge_count = 0;      // outline segments
  float angle = 0.0f;               // degrees, as in the level file
  bool mirrored = false;
  std::int32_t user_data = 0;  // fixture type code
  std::uint32_t vbo_index = 0;
  std::uint32_t ibo_index = 0;
  b2Body* bBody = nullptr;  // not owned: the physics world destroys it
  bool dynamic = false;     // moves under physics (pose from its body or replay frames)
  bool exploded = false;
  bool visible = false;       // result of the last culling pass
  bool removed = false;       // out of play: skipped by culling, fixtures and timers
  bool to_remove = false;     // removal countdown running
  float remove_timer = 0.0f;  // seconds left before removal

  // The loaded model the mesh and material records point into. Shared so that those
  // records stay valid as long as any element made from the model lives.
  std::shared_ptr<PodScene> model;

  // A fresh outline buffer of n floats, all 0 (a negative n gives an empty one).
  void initEdge(std::int32_t n);
  // Segment i of the outline; nothing outside the buffer.
  void setEdge(std::int32_t i, float x1, float y1, float x2, float y2);
  // One float of the outline; nothing outside the buffer.
  void setEdge(std::int32_t index, float value);
  // One float of the outline; 0 outside the buffer.
  float getEdge(std::int32_t index) const;

  void setTranslation(float x, float y, float z) { translation = {x, y, z}; }
  GameVec3 getTranslation() const { return translation; }
  void setBsCenter(float x, float y, float z) { bs_center = {x, y, z}; }
  GameVec3 getBsCenter() const { return bs_center; }
};

// The copy a level snapshot keeps (and a restore makes from it): identity, placement,
// model records, flags and a new outline buffer of 4 x edge_count floats. The model's
// matrix, material record, extents, visibility and body are left at their defaults: a
// restored element has no body until its fixtures are built again.
std::shared_ptr<myElement> copyElementForSnapshot(const myElement& source);
