#include "game/world/myElement.h"

#include <algorithm>

void myElement::initEdge(std::int32_t n) { edge.assign(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), 0.0f); }

void myElement::setEdge(std::int32_t i, float x1, float y1, float x2, float y2) {
  // An outline read from a damaged model must not write past its buffer.
  if (i < 0 || static_cast<std::size_t>(i) >= edge.size() / 4) return;
  float* seg = edge.data() + static_cast<std::size_t>(i) * 4;
  seg[0] = x1;
  seg[1] = y1;
  seg[2] = x2;
  seg[3] = y2;
}

void myElement::setEdge(std::int32_t index, float value) {
  if (index < 0 || static_cast<std::size_t>(index) >= edge.size()) return;
  edge[static_cast<std::size_t>(index)] = value;
}

float myElement::getEdge(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= edge.size()) return 0.0f;
  return edge[static_cast<std::size_t>(index)];
}

std::shared_ptr<myElement> copyElementForSnapshot(const myElement& source) {
  auto copy = std::make_shared<myElement>();
  copy->uid = source.uid;
  copy->translation = source.translation;
  copy->mesh = source.mesh;
  copy->material_id = source.material_id;
  copy->bs_center = source.bs_center;
  copy->bs_radius = source.bs_radius;
  copy->tri_count = source.tri_count;
  copy->texture_id = source.texture_id;
  copy->mirrored = source.mirrored;
  copy->name = source.name;
  copy->type = source.type;
  copy->angle = source.angle;
  copy->user_data = source.user_data;
  copy->can_change_texture = source.can_change_texture;
  copy->edge_count = source.edge_count;
  copy->vbo_index = source.vbo_index;
  copy->ibo_index = source.ibo_index;
  copy->dynamic = source.dynamic;
  copy->exploded = source.exploded;
  copy->removed = source.removed;
  copy->to_remove = source.to_remove;
  copy->remove_timer = source.remove_timer;
  // The mesh record points into the model's buffers: keep the model alive with it.
  copy->model = source.model;
  // Only the segments the source really holds are copied: a count larger than its buffer
  // reads as zeros either way, and must not make us allocate for it.
  const std::int32_t segments =
      std::clamp<std::int32_t>(source.edge_count, 0, static_cast<std::int32_t>(source.edge.size() / 4));
  copy->initEdge(segments * 4);
  for (std::int32_t i = 0; i < segments; ++i) {
    copy->setEdge(i, source.getEdge(4 * i), source.getEdge(4 * i + 1), source.getEdge(4 * i + 2),
                  source.getEdge(4 * i + 3));
  }
  return copy;
}
