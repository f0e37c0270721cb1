/*
 * Queues the level's world drawing on the render queue. That covers every visible element's model
 * nodes with their sprites, modes and tints; the bike with its rider and carried figure, drawn
 * live, as a ghost or as faint camera-mode trail copies; and the particles, as sprites or as small
 * models. The same functions serve the shadow-map pass and the colour passes through the
 * ScenePass, which carries the view, the pass mode and the shadow uniforms; the RenderServices
 * overloads only unwrap that pass and the resource context. ModeState queues a mode change only
 * when the mode actually changes, and missing models, meshes, textures and nodes are each logged
 * once.
 */
#include "render/SceneDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/EditorHandles.h"
#include "game/world/Particles.h"
#include "game/world/Player.h"
#include "game/world/myElement.h"
#include "game/world/physics/BodyPosition.h"
#include "render/ElementPose.h"
#include "render/MaterialFlags.h"
#include "render/RenderQueue.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/ResourceNames.h"
#include "render/RiderPose.h"
#include "xt/Geometry.h"
#include "xt/base/Angles.h"
#include "xt/base/Log.h"
#include "xt/gl/ResourceManager.h"

namespace {

using xt::kDegreesPerRadian;
using xt::kPi;

// Names already reported missing: a frame drawn 30 times a second must not log 30 lines.
std::unordered_set<std::string>& reportedMissing() {
  // A function-local static is built on first use; forgetReportedMissing empties it so that names
  // can be reported again.
  static std::unordered_set<std::string> reported;
  return reported;
}

void logMissingOnce(const std::string& what) {
  // insert sets .second to true only for a text not yet in the set, so each text is logged once
  // until the set is cleared.
  if (reportedMissing().insert(what).second) gameLog("[ERROR] Cannot draw %s", what.c_str());
}

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

xt::Mat4 times(const xt::Mat4& a, const xt::Mat4& b) {
  xt::Mat4 out;
  xt::Mat4::multiply(out, a, b);
  return out;
}

xt::Mat4 rotation(float degrees, float ax, float ay, float az) {
  xt::Mat4 m;
  const float axis[3] = {ax, ay, az};
  xt::Mat4::makeRotation(m, axis, degrees);
  return m;
}

// Sets a mode and its pass uniforms only when it changes: the uniforms live in each
// mode's effect, so one setting per mode and frame is enough.
class ModeState {
 public:
  ModeState(RenderQueue& queue, const ScenePass& pass) : queue_(queue), pass_(pass) {}
  // current_ starts at -1, so the first use on a new instance always sets the mode and uniforms,
  // and a repeated mode returns without touching the queue. drawElement and drawEditorMarks share
  // one instance, so a mode switch made for the editor marks is known when the next element is
  // drawn.
  void use(int32_t mode) {
    if (mode == current_) return;
    current_ = mode;
    queue_.setMode(mode);
    queue_.setDepthRange(0.0f, pass_.depthMax);
    queue_.setLightMatrix(pass_.lightMatrix);
    queue_.setShadowMapUniforms(queue_.getShadowMap());
  }

 private:
  RenderQueue& queue_;
  const ScenePass& pass_;
  int32_t current_ = -1;
};

// The sprite of a node's texture: the resource manager's empty sprite (drawn untextured)
// when no atlas holds it.
const xt::Sprite* nodeSprite(const ResourceContext& rc, const std::string& texture) {
  // An empty texture name gives the empty sprite without a log line; a named texture that no atlas
  // holds, or any name when there is no resource manager, is logged once.
  if (rc.resourceManager && !texture.empty()) {
    if (const xt::Sprite* s = rc.resourceManager->findSpriteOrNull(texture.c_str())) return s;
  }
  if (!texture.empty()) logMissingOnce("texture " + texture);
  return xt::ResourceManager::emptySprite();
}

void queueMesh(RenderQueue& q, xt::GeometryBase* mesh, const xt::Sprite* sprite, const xt::Mat4& matrix,
               const SceneTint& tint, int32_t alpha) {
  // Tint channels are scaled from 0..255 to 0..1 with alpha 1, and alpha travels separately.
  // Example: an alpha of 80 takes the textured blend path at about 0.31, while 255 takes the plain
  // mesh path.
  q.setColor(float(tint.red) / 255.0f, float(tint.green) / 255.0f, float(tint.blue) / 255.0f, 1.0f);
  if (alpha < 255) {
    q.drawMeshWithTexture(mesh, sprite, matrix, float(alpha) / 255.0f);
  } else {
    q.drawMesh(mesh, sprite, matrix);
  }
}

const xt::Mat4& nodeFrame(const PodMeshList& list, int32_t node, int32_t frame) {
  // node is not checked against list.matrices; the callers shown pass indices below list.size().
  const auto& frames = list.matrices[size_t(node)];
  if (frames.empty()) return xt::Mat4::identity;
  // The frame is clamped to the recorded frames: with 5 frames, frame 9 reads frame 4 and frame -1
  // reads frame 0. A node with no frames stands at the identity.
  return frames[size_t(std::clamp(frame, 0, int32_t(frames.size()) - 1))];
}

uint32_t materialFlagsOf(const PodMeshList& list, int32_t node) {
  // A negative node converts to a huge size_t, so it also yields 0, meaning no flags.
  return size_t(node) < list.materialFlags.size() ? list.materialFlags[size_t(node)] : 0;
}

// A switched-off lamp is dark glass: its colour times this.
constexpr float kLampOff = 0.45f;

bool isMovingProp(int32_t type) {
  return type == 20 || type == 21 || type == 22 || type == 53 || type == 54 || type == 55;
}

// An out-of-range index yields null, and drawElement then skips that node at its null-sprite
// check.
const xt::Sprite* listed(const std::vector<const xt::Sprite*>& sprites, int32_t index) {
  if (index < 0 || size_t(index) >= sprites.size()) return nullptr;
  return sprites[size_t(index)];
}

// The scene tint brightened by the bike's headlight at night.
SceneTint elementTint(const GameData& gd, const ElementPlace& place, const SceneTint& tint) {
  const b2Body* bike = gd.mainBody();
  // The tint comes back unchanged by day, without a bike body or player, and in both editor
  // states.
  if (!gd.is_night() || !bike || gd.game_state() == kStateEditor || gd.game_state() == kStateEditorMenu || !gd.player())
    return tint;
  const float a = physics::bodyRotation(bike), sa = std::sin(a), ca = std::cos(a);
  const Player& p = *gd.player();
  // The light point sits 220 units along and 100 units across the bike's frame from the player,
  // with the player taken to drawing units as (-100 pos_y, 100 pos_x).
  const float lx = -100.0f * p.pos_y + 220.0f * ca - 100.0f * sa;
  const float ly = 100.0f * p.pos_x + 100.0f * ca + 220.0f * sa;
  // Brightening drops by one step for every two units of distance and reaches zero at 510 units.
  // Example: an element 200 units away gets d 100 and an addition of 155, so a red of 50 becomes
  // 205; channels are capped at 255.
  const float d = 0.5f * std::hypot(lx - place.x, ly - place.y);
  const int32_t add = int32_t(std::max(0.0f, 255.0f - d));
  return {std::min(255, tint.red + add), std::min(255, tint.green + add), std::min(255, tint.blue + add)};
}

// A flat sprite quad centred on (x, y, z) (drawing units), `half` units from its centre
// to each edge, turned by `angle` degrees about the view axis.
void queueFlatQuad(RenderQueue& q, const ScenePass& pass, const xt::Sprite* sprite, float x, float y, float z,
                   float half, float angle, float alpha) {
  // The quad's corners lie in the element's frame at local z 0, so the depth and turn come
  // entirely from elementMatrix, called with both flags false. Example: a half of 50 spans 100
  // units, one metre.
  const xt::Mat4 at = times(pass.view, elementMatrix({x, y, z, angle}, false, false));
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  const float quad[12] = {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0};
  q.addSprite(quad, 4, sprite, at, colour, nullptr);
}

// The checkpoint marker: half a metre across, half seen through.
constexpr float kCheckpointMarkerHalf = 50.0f;

// What the editor draws in the world for one element: the selected element's handles (the
// ring that moves it inside and, for kinds that turn, the turning arrows on its rim), drawn
// over the ground in front of it, on the plane and at the size a press grabs them; and for
// a checkpoint the marker at its gate's place, which follows the snap the selection would
// settle on.
void drawEditorMarks(ResourceContext& rc, const GameData& gd, ModeState& modes, const ScenePass& pass,
                     const myElement& e, int32_t index, const ElementPlace& place) {
  const bool editor = gd.game_state() == kStateEditor || gd.game_state() == kStateEditorMenu;
  // The marks are no objects: they cast no shadow.
  if (!editor || pass.mode == RenderMode::ShadowMapOpaque) return;
  RenderQueue& q = *rc.renderQueue;
  const bool selected = gd.le_selected_element() == index;
  // Handles need a selected element whose material_id is zero or more; a mirrored element has its
  // angle negated so the arrows follow the turn as drawn.
  if (selected && e.material_id >= 0) {
    const float zoom = editorZoomFactor(gd.le_cam_type());
    const float angle = e.mirrored ? -place.angle : place.angle;
    const float z = 100.0f * editorHandleDepth(e.translation.z);
    // The ground in front of the level would hide the lower half of the ring: the handles
    // are drawn without the depth test.
    modes.use(RenderMode::DepthlessAlphaBlendColorize);
    const auto handle = [&](const char* name) {
      const xt::Sprite* sprite = rc.sprite(name);
      // A missing sprite or one of zero width draws nothing; the quad's half size is half of
      // editorHandleQuadSize for the element's bs_radius, the zoom and the sprite's width.
      if (!sprite || sprite->width <= 0) return;
      const float half = 0.5f * editorHandleQuadSize(e.bs_radius, zoom, float(sprite->width));
      queueFlatQuad(q, pass, sprite, place.x, place.y, z, half, angle, 1.0f);
    };
    handle("le_halo3_norotate.png");
    // The turning-arrow sprite is queued only for kinds that editorKindTurns accepts, and always
    // after the ring.
    if (editorKindTurns(e.type)) handle("le_halo3.png");
  }
  if (e.type == kElementCheckpoint || e.type == kElementCheckpointAlt) {
    std::int32_t at = -1;
    const checkpoint c = getCheckpointByPropUid(gd, e.uid, &at);
    const xt::Sprite* marker = rc.sprite("le_halo3_norotate.png");
    // at stays -1 when no checkpoint has this prop uid, and then no marker is drawn; the marker
    // reuses the ring's sprite.
    if (at < 0 || !marker || marker->width <= 0) return;
    float x = 100.0f * c.position.x, y = 100.0f * c.position.y;
    // For the selected element with snapping on, the stored snap position is subtracted from the
    // gate's place in drawing units.
    if (selected && gd.le_snap_on()) {
      x -= gd.le_selected_element_snap_position().x;
      y -= gd.le_selected_element_snap_position().y;
    }
    modes.use(5);
    queueFlatQuad(q, pass, marker, x, y, place.z + 32.0f, kCheckpointMarkerHalf, 0.0f, 0.5f);
  }
}

void drawElement(ResourceContext& rc, const GameData& gd, ModeState& modes, const ScenePass& pass,
                 const SceneTint& tint, const myElement& e, int32_t index) {
  RenderQueue& q = *rc.renderQueue;
  const int32_t type = e.type;
  // Types outside the model slots, and empty slots, are logged once and skip the whole element,
  // editor marks included.
  if (type < 0 || type >= kModelSlots || rc.modelMeshes[size_t(type)].size() == 0) {
    logMissingOnce("element type " + std::to_string(type) + ": no model loaded");
    return;
  }
  const PodMeshList& model = rc.modelMeshes[size_t(type)];
  const bool editor = gd.game_state() == kStateEditor || gd.game_state() == kStateEditorMenu;

  ElementPlace place = elementPlace(gd, e, index);
  // The depth offset is added before any use, so both the meshes and the editor marks sit at the
  // offset depth.
  place.z += elementDepthOffset(index);
  if (type == kElementStart) {
    // Only its editor handles are drawn: the bike standing there shows the start.
    drawEditorMarks(rc, gd, modes, pass, e, index, place);
    return;
  }
  xt::Mat4 pose = times(pass.view, elementMatrix(place, e.mirrored, false));
  // Coins and type 17 spin about the model's y axis by 30° per element index plus 5° per animator
  // frame, so neighbours stay 30° apart. Example: index 2 at frame 10 is turned 110°. With no
  // ianimator the frame counts as 0.
  if (type == kElementCoin || type == 17) {
    const int32_t frame = gd.ianimator() ? gd.ianimator()->getFrame() : 0;
    pose = times(pose, rotation(30.0f * float(index) + 5.0f * float(frame), 0.0f, 1.0f, 0.0f));
  } else if (type == kElementGoldenFigure) {
    pose = times(pose, rotation(90.0f, 1.0f, 0.0f, 0.0f));
  }

  const bool checkpoint = type == kElementCheckpoint || type == kElementCheckpointAlt;
  // Zero unless the checkpoint has been checked; the same number picks the node animation frame
  // and switches the lamps below.
  const int32_t checkpointFrame =
      checkpoint && isCheckpointCheckedByPropUid(gd, e.uid) ? getCheckpointFrameByPropUid(gd, e.uid) : 0;
  const SceneTint lit = elementTint(gd, place, tint);

  // Nodes are queued from last to first, and "lee_" nodes are never drawn.
  for (int32_t node = model.size() - 1; node >= 0; --node) {
    const std::string& name = model.names[size_t(node)];
    if (contains(name, "lee_")) continue;
    xt::GeometryBase* mesh = model.geometries[size_t(node)].get();
    if (!mesh) {
      logMissingOnce("node " + name + " of element type " + std::to_string(type) + ": no mesh");
      continue;
    }
    int32_t mode = pass.mode;
    const xt::Sprite* sprite = nullptr;
    const std::string& texture = model.textureNames[size_t(node)];
    // The finish, and elements that cannot change texture, use each node's own texture. A
    // changeable sign (type 16) keeps its wood nodes on their own texture and gives every other
    // node the chosen sign sprite in mode 5. Any other changeable element takes material sprite
    // texture_id.
    if (type == kElementFinish) {
      sprite = nodeSprite(rc, texture);
    } else if (e.can_change_texture && type == 16) {
      if (contains(name, "le_sign_wood")) {
        sprite = nodeSprite(rc, texture);
      } else {
        sprite = listed(rc.signSprites, e.texture_id);
        mode = 5;
      }
    } else if (e.can_change_texture) {
      sprite = listed(rc.materialSprites, e.texture_id);
    } else {
      sprite = nodeSprite(rc, texture);
      // For frame 0 only light_02 blends, for a positive frame only light_01, and a negative frame
      // blends both.
      if (checkpoint && contains(name, "le_checkpoint_active_light_01") && checkpointFrame != 0) mode = 5;
      if (checkpoint && contains(name, "le_checkpoint_active_light_02") && checkpointFrame <= 0) mode = 5;
    }
    // These later lines override the choice above: an exploded type 10 or bomb takes its destroyed
    // sprite, and every moving prop takes material sprite 4 whatever its texture_id.
    if (e.exploded && type == 10) sprite = rc.sprite("le_barrel_01_destroyed.png");
    if (e.exploded && type == kElementBomb) sprite = rc.sprite("le_bomb_01_destroyed.png");
    if (isMovingProp(type)) sprite = listed(rc.materialSprites, 4);
    if (type == kElementGoldenFigure && contains(name, "Glow")) mode = 5;
    if (type == 17 && contains(name, "le_jetpack_01-submesh1")) mode = 5;

    SceneTint colour = lit;
    // Flames, sparks, halos and lamps give off their own light: no shading, no night tint
    // and no place in the shadow map. A checkpoint lamp glows only while it is switched on
    // (the rules above blend it then); switched off it is shaded and dimmed.
    if (materialFlagsOf(model, node) & rv::material::kUnlit) {
      if (e.exploded) continue;  // a burnt-out fuse has no sparks left
      const bool lamp = checkpoint && (contains(name, "le_checkpoint_active_light_01") ||
                                       contains(name, "le_checkpoint_active_light_02"));
      if (lamp && mode != 5) {
        // Each channel is truncated after scaling: a lit red of 200 becomes 90.
        colour = {int32_t(float(lit.red) * kLampOff), int32_t(float(lit.green) * kLampOff),
                  int32_t(float(lit.blue) * kLampOff)};
      } else {
        if (pass.mode == RenderMode::ShadowMapOpaque) continue;
        // Only a node still in the pass's own mode moves to OpaqueColorize; a node that a rule
        // above already blends keeps its mode. Both are drawn white.
        if (mode == pass.mode) mode = RenderMode::OpaqueColorize;
        colour = {255, 255, 255};
      }
    }
    // Selection in either editor state forces mode 2 here, after the unlit rules; types 27 and 52
    // then also force a fixed grey of 200.
    if (editor && gd.le_selected_element() == index && e.material_id >= 0) mode = 2;
    if (type == 27 || type == 52) {
      mode = 2;
      colour = {200, 200, 200};
    }
    if (type == 57 && e.to_remove) {
      // The pumpkin flashes faster and faster as its fuse burns down.
      mode = 2;
      // The flash argument grows with the square of 1 / remove_timer, with the timer floored at
      // 0.1. Example: a timer of 1 gives sin(10) of about -0.54, so v is -54 and the colour is
      // (255, 209, 209); a timer of 0.5 gives sin(40) of about 0.75, so v is 74 and the colour is
      // (255, 81, 81). Green and blue stay within 55..255.
      const float t = 1.0f / std::max(0.1f, e.remove_timer);
      const int32_t v = int32_t(std::sin(t * t * 10.0f) * 100.0f);
      colour = {255, 155 - v, 155 - v};
    }
    // The null check comes after every override, so a sprite supplied by a late rule still draws,
    // and a node left with none is skipped without a log line.
    if (!sprite) continue;
    modes.use(mode);
    // Only checkpoints animate their nodes; every other element reads node frame 0.
    queueMesh(q, mesh, sprite, times(pose, nodeFrame(model, node, checkpoint ? checkpointFrame : 0)), colour, 255);
  }

  // The marks are queued after the meshes, through the same ModeState.
  drawEditorMarks(rc, gd, modes, pass, e, index, place);
}

// The copies of the bike: 0 live; 1-3 the camera-mode trail.
struct CopyLook {
  int32_t mode;
  int32_t alpha;
  float z;
};

// Alpha by copy index: the live bike at a full 255, then trail copies 1 to 3 fading to 25, 15 and
// 5.
constexpr int32_t kTrailAlpha[4] = {255, 25, 15, 5};

}  // namespace

void forgetReportedMissing() { reportedMissing().clear(); }

ScenePass scenePassFromWorld(const WorldPassState& state) {
  // The aggregate order is view, mode, light matrix and depth maximum, so the world state's depth
  // range becomes the float upper bound that ModeState sets.
  return {state.view, state.passMode, state.lightMatrix, float(state.depthRangeMax)};
}

// The world pass's hooks: this pass's state and the services' resource context.
void drawElements(const RenderServices& rs, GameData& gd, const SceneTint& tint) {
  // Without a resource context these hooks draw nothing.
  if (ResourceContext* rc = rs.context()) drawElements(*rc, gd, scenePassFromWorld(rs.pass()), tint);
}

void drawParticles(const RenderServices& rs, GameData& gd, const std::array<float, 8>& corners, const SceneTint& tint) {
  if (ResourceContext* rc = rs.context()) drawParticles(*rc, gd, scenePassFromWorld(rs.pass()), corners.data(), tint);
}

void drawBikeAndRider(const RenderServices& rs, GameData& gd, const SceneTint& tint, bool ghost, bool replay) {
  if (ResourceContext* rc = rs.context()) drawBikeAndRider(*rc, gd, scenePassFromWorld(rs.pass()), tint, ghost, replay);
}

void drawRiderParts(const RenderServices& rs, GameData& gd, std::int32_t copy, const SceneTint& tint, bool ghost,
                    bool replay) {
  if (ResourceContext* rc = rs.context())
    drawRiderParts(*rc, gd, scenePassFromWorld(rs.pass()), copy, tint, ghost, replay);
}

void drawElements(ResourceContext& rc, const GameData& gd, const ScenePass& pass, const SceneTint& tint) {
  if (!rc.renderQueue) return;
  // Only in kStateEditor, not in the editor menu, are the bike and rider drawn here, before the
  // elements and at their start pose.
  if (gd.game_state() == kStateEditor) {
    drawBikeAndRider(rc, gd, pass, tint, false, false);
    drawRiderParts(rc, gd, pass, 0, tint, false, false);
  }
  ModeState modes(*rc.renderQueue, pass);
  // One ModeState serves all elements. Null slots and hidden or removed elements are skipped but
  // keep their index, which drawElement uses for depth, spin and selection.
  for (int32_t i = 0; i < gd.elements_size(); ++i) {
    const auto* slot = gd.elements_at(i);
    if (!slot || !*slot) continue;
    const myElement& e = **slot;
    if (!e.visible || e.removed) continue;
    drawElement(rc, gd, modes, pass, tint, e, i);
  }
}

int32_t figureSceneFor(const GameData& gd) {
  // Only characters 0 and 1 carry a figure. The skull flag picks scene 2 for either one; otherwise
  // character 1 maps to scene 0 and character 0 to scene 1, the order of kFigureNodes in
  // bindRiderNodes.
  const int32_t c = gd.player_character();
  if (c != 0 && c != 1) return -1;
  if (gd.is_skull()) return 2;
  return c == 1 ? 0 : 1;
}

void drawFigure(ResourceContext& rc, const GameData& gd, const ScenePass& pass, float x, float y, float z, float angle,
                const SceneTint& tint, bool ghost) {
  const int32_t scene = figureSceneFor(gd);
  if (scene < 0 || !rc.renderQueue) return;
  const PodMeshList& list = rc.figureMeshes[size_t(scene)];
  if (list.size() == 0) {
    logMissingOnce("the carried figure: its model is not loaded");
    return;
  }
  RenderQueue& q = *rc.renderQueue;
  ModeState modes(q, pass);
  // The whole figure uses one mode: for a ghost the ghost mode at alpha 80, otherwise the pass
  // mode at full alpha. The angle arrives in radians and is converted to degrees for poseMatrix.
  modes.use(ghost ? RenderMode::AlphaTestAndBlendColorizeWriteDepth : pass.mode);
  xt::Mat4 place;
  poseMatrix(place, x, y, z, angle * kDegreesPerRadian);
  const xt::Mat4 pose = times(pass.view, place);
  for (int32_t node = 0; node < list.size(); ++node) {
    const std::string& name = list.names[size_t(node)];
    if (contains(name, "lee_")) continue;
    xt::GeometryBase* mesh = list.geometries[size_t(node)].get();
    if (!mesh) continue;
    queueMesh(q, mesh, nodeSprite(rc, list.textureNames[size_t(node)]), times(pose, nodeFrame(list, node, 0)), tint,
              ghost ? 80 : 255);
  }
}

void drawBikeAndRider(ResourceContext& rc, const GameData& gd, const ScenePass& pass, const SceneTint& tint, bool ghost,
                      bool replay) {
  if (!rc.renderQueue) return;
  RenderQueue& q = *rc.renderQueue;
  const PodMeshList& bike = rc.bikeMeshes;
  if (bike.size() == 0) {
    logMissingOnce("the bike: its model is not loaded");
    return;
  }
  const bool editor = gd.game_state() == kStateEditor;
  replay_position_frame frame;
  BikePose pose;
  if (ghost) {
    // Without a ghost frame nothing is drawn, the figure included.
    if (!ghostFrameNow(gd, frame)) return;  // no ghost at this frame
    pose = bikePoseFromFrame(frame);
  } else {
    pose = liveBikePose(gd);
  }
  // Faint copies only trail the player's own bike.
  const int32_t copies = gd.camera_mode() && !ghost ? 4 : 1;
  replay_position_frame trail;
  // The trail frame is read only when copies are wanted; without one, the loop below stops after
  // the live copy.
  const bool haveTrail = copies > 1 && trailFrameNow(gd, trail);
  const BikePose trailPose = haveTrail ? bikePoseFromFrame(trail) : pose;
  // The crash breaks the bike up: the suspension no longer joins wheels and frame.
  const bool hideSuspension = gd.isCrashed() && !editor && !(ghost);
  ModeState modes(q, pass);

  for (int32_t copy = 0; copy < copies; ++copy) {
    if (copy > 0 && !haveTrail) break;
    const BikePose& p = copy == 0 ? pose : trailPose;
    // Copy 0 draws in the pass mode at full alpha. Trail copies blend at their kTrailAlpha and sit
    // at z -1, -2 and -3. A ghost outside the replay overrides both with the ghost mode and alpha
    // 80.
    int32_t mode = pass.mode, alpha = kTrailAlpha[copy];
    if (copy > 0) mode = RenderMode::AlphaTestAndBlendColorize;
    if (ghost && !replay) {
      mode = RenderMode::AlphaTestAndBlendColorizeWriteDepth;
      alpha = 80;
    }
    modes.use(mode);
    for (int32_t node = 0; node < bike.size(); ++node) {
      // Nodes without an entry in bikePartIndex are posed as the frame (kind 0).
      const int32_t kind = size_t(node) < rc.bikePartIndex.size() ? rc.bikePartIndex[size_t(node)] : 0;
      if (hideSuspension && (kind == 3 || kind == 4)) continue;
      xt::GeometryBase* mesh = bike.geometries[size_t(node)].get();
      if (!mesh) {
        logMissingOnce("bike node " + bike.names[size_t(node)] + ": no mesh");
        continue;
      }
      const float z = copy > 0 ? -float(copy) : 0.0f;
      queueMesh(q, mesh, nodeSprite(rc, bike.textureNames[size_t(node)]),
                times(pass.view, partMatrix(bikePartPose(p, kind), z)), tint, alpha);
    }
  }

  if (figureSceneFor(gd) < 0) return;
  float at[2] = {0.0f, 0.0f}, angle = 0.0f;
  // A ghost outside the replay seats the figure on the ghost's frame body. Otherwise
  // figureDrawPose chooses, and in the replay state it reads the same recorded frame. The figure
  // is drawn once, not once per trail copy.
  if (ghost && !replay) {
    const PartPose seat = figureSeat(pose.body);
    at[0] = -100.0f * seat.y;
    at[1] = 100.0f * seat.x;
    angle = seat.angle;
  } else {
    figureDrawPose(gd, at, &angle);
  }
  drawFigure(rc, gd, pass, at[0], at[1], 0.0f, angle, tint, ghost && !replay);
}

xt::Mat4 riderPartDrawMatrix(const GameData& gd, const ScenePass& pass, int32_t kind) {
  xt::Mat4 model;
  riderPartTransforms(gd, model, kind);
  return times(pass.view, model);
}

void drawRiderParts(ResourceContext& rc, const GameData& gd, const ScenePass& pass, int32_t copy, const SceneTint& tint,
                    bool ghost, bool replay) {
  if (!rc.renderQueue || rc.driverPartIndex.empty()) return;
  RenderQueue& q = *rc.renderQueue;
  const PodMeshList& rider = rc.driverMeshes;
  int32_t mode = pass.mode, alpha = 255;
  float extraZ = 0.0f;
  replay_position_frame frame;
  bool fromFrame = false;
  if (copy >= 1) {
    // Trail copies exist only with the camera mode, and only where a frame was recorded.
    if (!gd.camera_mode() || copy > 3 || !trailFrameNow(gd, frame)) return;
    fromFrame = true;
    mode = RenderMode::AlphaTestAndBlendColorize;
    alpha = kTrailAlpha[copy];
    extraZ = -float(copy);
  }
  // A ghost frame replaces any trail frame read above. Outside the replay a ghost is drawn at
  // alpha 80 with an extra z of -20; inside the replay it draws like the live rider.
  if (ghost) {
    if (!ghostFrameNow(gd, frame)) return;
    fromFrame = true;
    if (!replay) {
      mode = RenderMode::AlphaTestAndBlendColorizeWriteDepth;
      alpha = 80;
      extraZ = -20.0f;
    }
  }
  ModeState modes(q, pass);
  modes.use(mode);
  // The context's light is set at full intensity before any rider mesh is queued.
  q.setLight(&rc.light);
  q.setLightIntensity(1.0f);
  // The loop stops at the shorter of driverPartIndex and the mesh list. Entries whose kind lies
  // outside 0..9 are skipped, so nodes not mapped to a part are not drawn.
  for (size_t i = 0; i < rc.driverPartIndex.size() && int32_t(i) < rider.size(); ++i) {
    const int32_t kind = rc.driverPartIndex[i];
    if (kind < 0 || kind >= kRiderPartCount) continue;
    xt::GeometryBase* mesh = rider.geometries[i].get();
    if (!mesh) {
      logMissingOnce("rider node " + rider.names[i] + ": no mesh");
      continue;
    }
    const PartPose pose = fromFrame ? riderPartPoseFromFrame(frame, kind) : riderPartLivePose(gd, kind);
    // The depth adds the part's depth to the copy's shift: the right upper arm of trail copy 2
    // sits at -2 + 22 = 20.
    queueMesh(q, mesh, nodeSprite(rc, rider.textureNames[i]),
              times(pass.view, partMatrix(pose, extraZ + kRiderPartDepth[kind])), tint, alpha);
  }
}

void drawParticles(ResourceContext& rc, GameData& gd, const ScenePass& pass, const float corners[8],
                   const SceneTint& tint) {
  // The drawn count is reset first, so an early return leaves it at 0; it counts sprite particles
  // only, not debris pieces.
  gd.setDrawn_particle_count(0);
  if (gd.game_state() == kStateLevelSelect || gd.game_state() == kStateUserLevels || !rc.renderQueue) return;
  RenderQueue& q = *rc.renderQueue;
  const int32_t count = gd.particle_count();
  struct Group {
    int32_t id;
    int32_t mode;
  };
  // Each group pairs a particle texture id with the queue mode its sprites draw in, and the groups
  // are drawn in this order.
  static constexpr Group kGroups[] = {{91, 5}, {93, 5}, {92, 6}, {94, 5}, {95, 5}};
  int32_t drawn = 0;
  for (const Group& group : kGroups) {
    const char* spriteName = nullptr;
    // The whole sprite table is scanned without stopping, so the last entry with this id wins;
    // with no matching entry the sprite stays null.
    for (const auto& ps : rv::names::kParticleSprites)
      if (ps.textureId == group.id) spriteName = ps.sprite;
    const xt::Sprite* sprite = spriteName ? rc.sprite(spriteName) : nullptr;
    bool modeSet = false;
    int32_t type = -1;
    for (int32_t i = 0; i < count; ++i) {
      if (getParticleTextureId(gd, i) != group.id) continue;
      const GameVec3 p = getParticlePosition(gd, i);
      // Particles map to drawing units as (100 x, -100 y), and any particle outside the four
      // corners is culled.
      const float at[2] = {100.0f * p.x, -100.0f * p.y};
      if (!pointInPolygon(at, corners, 4)) continue;
      ++drawn;
      // The group's mode is set directly on the queue, and only once one of its particles is
      // visible; ModeState is not involved.
      if (!modeSet) {
        q.setMode(group.mode);
        modeSet = true;
      }
      if (type < 0) type = getParticleType(gd, i);  // the group draws at its first particle's type
      xt::Mat4 place = xt::Mat4::identity;
      place.m[12] = at[0];
      place.m[13] = at[1];
      place.m[14] = 100.0f * p.z;
      const xt::Mat4 matrix =
          times(pass.view, times(place, rotation(getParticleAngle(gd, i) * kDegreesPerRadian, 0.0f, 0.0f, 1.0f)));
      const float s = 100.0f * getParticleSize(gd, i);
      const float alpha = getParticleAlpha(gd, i);
      // Type 4 doubles the quad and sits at depth 0; type 1 sits at depth -1 and takes the scene
      // tint; every other type sits at depth 5 in white. Example: a size of 0.1 gives a half of
      // 10, or 20 for type 4.
      const float half = type == 4 ? 2.0f * s : s;
      const float depth = type == 4 ? 0.0f : type == 1 ? -1.0f : 5.0f;
      float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
      if (type == 1) {
        colour[0] = float(tint.red) / 255.0f;
        colour[1] = float(tint.green) / 255.0f;
        colour[2] = float(tint.blue) / 255.0f;
      }
      const float quad[12] = {-half, -half, depth, half, -half, depth, half, half, depth, -half, half, depth};
      q.addSprite(quad, 4, sprite, matrix, colour, nullptr);
    }
  }
  gd.setDrawn_particle_count(drawn);

  // Debris pieces are small models, drawn whole wherever they fly.
  ModeState modes(q, pass);
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = getParticleTextureId(gd, i);
    // Debris pieces have ids from 100 up and index particleMeshes by id - 100; ids below 100 that
    // belong to no group are not drawn at all.
    if (id < 100) continue;
    if (id - 100 >= kParticleSlots || rc.particleMeshes[size_t(id - 100)].size() == 0) {
      logMissingOnce("particle piece " + std::to_string(id) + ": no model loaded");
      continue;
    }
    // The pass mode is set once, lazily, at the first drawable piece, and pieces are not culled
    // against the corners.
    if (!any) {
      modes.use(pass.mode);
      any = true;
    }
    const PodMeshList& list = rc.particleMeshes[size_t(id - 100)];
    const GameVec3 p = getParticlePosition(gd, i);
    xt::Mat4 place = xt::Mat4::identity;
    place.m[12] = 100.0f * p.x;
    place.m[13] = -100.0f * p.y;
    place.m[14] = 100.0f * p.z;
    const xt::Mat4 pose =
        times(pass.view, times(place, rotation(getParticleAngle(gd, i) * kDegreesPerRadian, 0.0f, 0.0f, 1.0f)));
    for (int32_t node = 0; node < list.size(); ++node) {
      if (contains(list.names[size_t(node)], "lee_")) continue;
      xt::GeometryBase* mesh = list.geometries[size_t(node)].get();
      if (!mesh) continue;
      queueMesh(q, mesh, nodeSprite(rc, list.textureNames[size_t(node)]), times(pose, nodeFrame(list, node, 0)), tint,
                255);
    }
  }
}

RiderNodes bindRiderNodes(const ResourceContext& rc, const GameData& gd) {
  RiderNodes nodes;
  // Every index starts at -1, and stays -1 when no node bears the name.
  std::fill(std::begin(nodes.riderPart), std::end(nodes.riderPart), -1);
  std::fill(std::begin(nodes.bikePart), std::end(nodes.bikePart), -1);
  for (int32_t part = 0; part < kRiderPartCount; ++part) {
    for (int32_t i = 0; i < rc.driverMeshes.size(); ++i) {
      // The scan does not stop at a match, so with duplicate names the last node wins.
      if (rc.driverMeshes.names[size_t(i)] == kRiderPartNodes[part]) nodes.riderPart[part] = i;
    }
    if (nodes.riderPart[part] < 0) logMissingOnce(std::string("rider part ") + kRiderPartNodes[part] + ": no node");
  }
  static constexpr const char* kBikeNodes[3] = {"bike_body", "bike_front_wheel", "bike_back_wheel"};
  for (int32_t kind = 0; kind < 3; ++kind) {
    for (int32_t i = 0; i < rc.bikeMeshes.size(); ++i) {
      if (rc.bikeMeshes.names[size_t(i)] == kBikeNodes[kind]) nodes.bikePart[kind] = i;
    }
    if (nodes.bikePart[kind] < 0) logMissingOnce(std::string("bike part ") + kBikeNodes[kind] + ": no node");
  }
  static constexpr const char* kFigureNodes[kFigureCount] = {"Pellino", "YoungPellino", "Skull"};
  // figureScene comes from figureSceneFor and indexes kFigureNodes, so both keep the same scene
  // order; a scene of -1 leaves figureNode at -1 and skips the search.
  nodes.figureScene = figureSceneFor(gd);
  nodes.figureNode = -1;
  if (nodes.figureScene >= 0) {
    const PodMeshList& list = rc.figureMeshes[size_t(nodes.figureScene)];
    for (int32_t i = 0; i < list.size(); ++i) {
      if (list.names[size_t(i)] == kFigureNodes[nodes.figureScene]) nodes.figureNode = i;
    }
    if (nodes.figureNode < 0) logMissingOnce(std::string("figure ") + kFigureNodes[nodes.figureScene] + ": no node");
  }
  return nodes;
}
