#pragma once
// A level being edited, as the level-file tests need it: a store with the palette of every
// kind the editor places, a used save slot and the Documents folder under /tmp.
#include <cstdint>
#include <memory>
#include <string>

#include "game/world/ElementStore.h"
#include "game/world/LevelFileWriter.h"
#include "game/world/WorldServices.h"
#include "tests/game/world/WorldTestSupport.h"

// Every kind of object the editor's palette holds, start and finish first.
inline constexpr std::int32_t kPaletteKinds[] = {7,  8,  11, 58, 15, 16, 17, 27, 52, 29, 40, 41,
                                                 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 56, 59};

// A palette template of kind `type`: a name the editor gives, a depth, a one-segment outline.
inline std::shared_ptr<myElement> paletteTemplate(std::int32_t type) {
  auto e = makeElement(type, 0.0f, 0.0f, 10.0f);
  e->translation.z = -2.0f;
  e->name = "le_kind_" + std::to_string(type);
  e->initEdge(4);
  e->setEdge(0, 0.5f, -0.25f, 1.0f, 2.0f);
  e->edge_count = 1;
  return e;
}

// A store set up as the editor has it: the palette of every kind, editing allowed.
inline std::unique_ptr<GameData> editorStore() {
  auto gd = newStore();
  gd->setLe_start(paletteTemplate(7));
  gd->setLe_finish(paletteTemplate(8));
  for (std::int32_t kind : kPaletteKinds) {
    if (kind == 7 || kind == 8) continue;
    le_object entry = paletteEntry(kind);
    entry.element = paletteTemplate(kind);
    entry.user_data = 100 + kind;
    gd->le_objects_append(entry);
  }
  gd->initGoldenPellinos();
  gd->setLe_can_edit(true);
  gd->setLes_max_count(1000);
  return gd;
}

// Places an element of kind `type` as the editor does (a copy of its template).
inline std::shared_ptr<myElement> place(GameData& gd, std::int32_t type, float x, float y, float angle = 0.0f,
                                        std::int32_t texture = 0, bool mirrored = false) {
  auto e = paletteTemplate(type);
  e->setTranslation(x, y, e->translation.z);
  e->angle = angle;
  e->texture_id = texture;
  e->mirrored = mirrored;
  addElement(gd, e);
  return e;
}

// One used save slot with file number `fileId`, open in the editor.
inline void openSlot(GameData& gd, std::int32_t fileId) {
  save_slot_info slot;
  slot.used = true;
  slot.save_file_id = fileId;
  slot.creator_best_time = 2147483647;
  gd.save_slots_append(slot);
  gd.setActual_les(gd.save_slots_size() - 1);
}

// The level world of an editor test: resources of its own (the default folders and light,
// nothing loaded), no sound, no shadows, and no background writer: every level file is
// written at once. A test of the writer gives `services` one of its own.
struct OwnWorldServices {
  WorldResources resources;
  WorldServices services{nullptr, &resources};
};
