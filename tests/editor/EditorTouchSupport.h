#pragma once
// The level editor on a 1024 x 768 screen: a level being built in a used save slot, the
// palette of every kind, a camera 10 m in front of the level looking straight at it, the
// editor's buttons at the size the game's atlas gives them, and an editor store that counts
// the saves and approvals the edits ask for. Elements made here carry a square pick shape
// and a square outline, so they can be clicked, moved and snapped like the game's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorEdits.h"
#include "game/state/GameStates.h"
#include "game/update/ScreenCoordinates.h"
#include "scene/PodScene.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/menus/TouchTestSupport.h"
#include "xt/Matrix4.h"

namespace editortest {

class CountingStore : public LevelEditorStore {
 public:
  void setLevelApproved(GameData& gd, std::int32_t slot, bool approved) override {
    gd.setLevelApproved(slot, approved);
    approvals.push_back(approved);
  }
  SaveLevelResult saveLevel(GameData&, const WorldServices&, bool thumbnail, bool zip) override {
    ++saves;
    if (thumbnail || zip) ++packedSaves;
    return SaveLevelResult{true, true, true};
  }
  int saves = 0;
  int packedSaves = 0;
  std::vector<bool> approvals;
};

template <typename T>
T* allocate(std::size_t count) {
  return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// A model of one node: a square of side 2 x `half` metres round its origin, flat, as the
// "lee_" pick shapes are; `name` says whether it is one.
inline std::shared_ptr<PodScene> squareModel(float half, const std::string& name = "lee_square") {
  auto scene = std::make_shared<PodScene>();
  scene->meshCount = scene->nodeCount = scene->meshNodeCount = 1;
  scene->meshes = allocate<SPODMesh>(1);
  scene->nodes = allocate<PodNode>(1);
  SPODMesh& m = scene->meshes[0];
  for (CPODData* d :
       {&m.sVertex, &m.sNormals, &m.sTangents, &m.sBinormals, &m.sVtxColours, &m.sBoneIdx, &m.sBoneWeight, &m.sFaces})
    CPODData::reset(*d);
  const float u = 100.0f * half;
  const float positions[12] = {-u, -u, 0, u, -u, 0, u, u, 0, -u, u, 0};
  const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  m.nNumVertex = 4;
  m.sVertex.eType = PodDataType::Float32;
  m.sVertex.n = 3;
  m.sVertex.nStride = 12;
  m.sVertex.pData = allocate<std::uint8_t>(sizeof positions);
  std::memcpy(m.sVertex.pData, positions, sizeof positions);
  m.sVertex.nDataSize = sizeof positions;
  m.sFaces.eType = PodDataType::UInt16;
  m.sFaces.n = 1;
  m.sFaces.nStride = 2;
  m.sFaces.pData = allocate<std::uint8_t>(sizeof indices);
  std::memcpy(m.sFaces.pData, indices, sizeof indices);
  m.sFaces.nDataSize = sizeof indices;
  m.nNumFaces = 2;
  matrixIdentity(m.mUnpackMatrix);
  PodNode& node = scene->nodes[0];
  node.objectIndex = 0;
  node.name = allocate<char>(name.size() + 1);
  std::memcpy(node.name, name.c_str(), name.size() + 1);
  node.materialIndex = -1;
  node.parentIndex = -1;
  node.positions = allocate<float>(3);
  node.rotations = allocate<float>(4);
  node.rotations[3] = 1.0f;
  node.scales = allocate<float>(7);
  node.scales[0] = node.scales[1] = node.scales[2] = 1.0f;
  scene->initFrameCache();
  return scene;
}

// Sets the element's outline to these points (world offsets from its placing point at angle
// 0, metres), one segment starting at each.
inline void setOutline(myElement& e, const std::vector<GamePoint>& points) {
  const auto n = static_cast<std::int32_t>(points.size());
  e.initEdge(4 * n);
  e.edge_count = n;
  for (std::int32_t i = 0; i < n; ++i) {
    const GamePoint a = points[static_cast<std::size_t>(i)], b = points[static_cast<std::size_t>((i + 1) % n)];
    // At angle 0 the outline point (ex, ey) lies at (-ey, ex) from the placing point.
    e.setEdge(i, a.y, -a.x, b.y, -b.x);
  }
}

struct EditorScreen : touchtest::TouchScreen {
  EditorScreen() {
    gd = editorStore();
    setScreen(1024, 768);
    gd->setSfx_volume(0.5f);
    touchtest::forgetTouch(*gd);
    gd->setGame_state(kStateEditor);
    gd->setLe_cam_type(1);
    gd->setLe_snap_on(true);
    gd->setLe_selected_element(-1);
    gd->setIPad(true);
    openSlot(*gd, 3);
    tick.services.editor = &store;
    for (const char* tool : {"TestLevel", "Camera", "Delete", "Locations", "Texture", "SnapOn", "SnapOff"}) {
      shell.sizes[std::string("Level-Editor-Item-") + tool + ".tga"] = {96.0f, 96.0f};
      shell.sizes[std::string("Level-Editor-Item-") + tool + "-Pressed.tga"] = {96.0f, 96.0f};
    }
    shell.sizes["button_pause.tga"] = {80.0f, 80.0f};
    shell.sizes["button_pause_pressed.tga"] = {80.0f, 80.0f};
    look(0.0f, 2.0f);
  }

  // The camera 10 m in front of the level point (x, y).
  void look(float x, float y) {
    projection.perspective(45.0f, 1024.0f / 768.0f, 1.0f, 1000.0f);
    view.lookAt({x, y, 10.0f}, {x, y, 0.0f}, {0.0f, 1.0f, 0.0f});
    gd->setM_unrotated_plane_projection(projection.m);
    gd->setM_unrotated_view(view.m);
    gd->setM_view_unscaled(view.m);
  }

  // Where the world point (metres, on the level plane or `z` metres in front of it) is on
  // the screen: x from the left, y up from the bottom, as press() takes it.
  GamePoint pixelOf(float x, float y, float z = 0.0f) const {
    const float world[3] = {x, y, z};
    const GamePoint s = worldToScreenPoint(*gd, world);
    return {s.y, s.x};
  }
  void pressAt(float x, float y, float z = 0.0f) {
    const GamePoint p = pixelOf(x, y, z);
    press(p.x, p.y);
  }
  void moveTo(float x, float y, float z = 0.0f) {
    const GamePoint p = pixelOf(x, y, z);
    move(p.x, p.y);
  }
  void releaseAt(float x, float y) {
    const GamePoint p = pixelOf(x, y);
    release(p.x, p.y);
  }

  // A placed element of kind `type` at (x, y) metres: a square of side 2 x `half` to click
  // on, with the same square as its outline.
  std::shared_ptr<myElement> put(std::int32_t type, float x, float y, float half = 0.5f) {
    auto e = paletteTemplate(type);
    e->setTranslation(100.0f * x, 100.0f * y, 0.0f);
    e->model = squareModel(half);
    e->bs_radius = 100.0f * half * 1.4142f;
    e->visible = true;
    setOutline(*e, {{-half, -half}, {half, -half}, {half, half}, {-half, half}});
    addElement(*gd, e);
    if (type == 11 || type == 58) addCheckpoint(*gd, x, y, 0.0f, e->uid, type);
    return e;
  }
  std::int32_t indexOf(const std::shared_ptr<myElement>& e) const {
    for (std::int32_t i = 0; i < gd->propCount(); ++i)
      if (getElement(*gd, i) == e) return i;
    return -1;
  }
  void select(const std::shared_ptr<myElement>& e) { gd->setLe_selected_element(indexOf(e)); }

  // The centre of the button of that picture on the bottom row, or at the top.
  void pressButton(float left, float top, float w, float h) { press(left + 0.5f * w, top - 0.5f * h); }

  CountingStore store;
  Matrix4 projection{};
  Matrix4 view{};
};

}  // namespace editortest
