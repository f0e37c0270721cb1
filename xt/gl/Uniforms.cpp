/*
 * Holds the uniform type and semantic tables and the UniformList that keeps a program's uniform
 * values. build must run before any setter, since it sizes the value words and the dirty bits and
 * fills the semantic table. Name and semantic setters only resolve an entry index, then pass
 * through set or setTexture. Those check the entry with accepts, store the value and mark the
 * entry dirty. takeDirty later reports the dirty indices once and clears them.
 */
#include "xt/gl/Uniforms.h"

#include <cstring>
#include <utility>

#include "xt/Debug.h"

namespace xt {

namespace {

// Rows are in UniformType code order so a code indexes its row directly; the 17 rows end where
// UNKNOWN begins.
const UniformTypeInfo kTypes[] = {
    {"float", 1, false},    {"vec2", 2, false},       {"vec3", 3, false},  {"vec4", 4, false}, {"int", 1, false},
    {"ivec2", 2, false},    {"ivec3", 3, false},      {"ivec4", 4, false}, {"bool", 1, false}, {"bvec2", 2, false},
    {"bvec3", 3, false},    {"bvec4", 4, false},      {"mat2", 4, false},  {"mat3", 9, false}, {"mat4", 16, false},
    {"texture2D", 1, true}, {"textureCube", 1, true},
};

}  // namespace

UniformTypeInfo uniformTypeInfo(int32_t type) {
  // Codes outside 0 to UNKNOWN-1 never index the table; they get a row with 0 components, which
  // set then refuses.
  if (type >= 0 && type < UniformType::UNKNOWN) return kTypes[type];
  return {"unknown", 0, false};
}

// Each row's id equals its UniformSemantic code, and build writes semanticIndex[info.id], so the
// rows must keep this order.
const UniformSemanticInfo uniformSemanticInfo[UniformSemantic::COUNT] = {
    {0, "u_mvMatrix", UniformType::MAT4, false, 0},
    {1, "u_mvpMatrix", UniformType::MAT4, false, 0},
    {2, "u_projMatrix", UniformType::MAT4, false, 0},
    {3, "u_color", UniformType::VEC4, false, 0},
    {4, "u_textureMain", UniformType::INT, true, 0},
    {5, "u_tex0ScaleOffset", UniformType::VEC4, false, 0},
    {6, "u_textureSpecular", UniformType::INT, true, 0},
    {7, "u_tex1ScaleOffset", UniformType::VEC4, false, 0},
    {8, "u_bonesPerVertex", UniformType::INT, false, 0},
    {9, "u_boneMatrixArray", UniformType::MAT4, false, 16},
    {10, "u_materialAmbient", UniformType::VEC4, false, 0},
    {11, "u_materialDiffuse", UniformType::VEC4, false, 0},
    {12, "u_materialSpecular", UniformType::VEC4, false, 0},
    {13, "u_materialEmissive", UniformType::VEC4, false, 0},
    {14, "u_materialShininess", UniformType::FLOAT, false, 0},
    {15, "u_fogColor", UniformType::VEC4, false, 0},
    {16, "u_fogMinDistance", UniformType::FLOAT, false, 0},
    {17, "u_fogMaxDistance", UniformType::FLOAT, false, 0},
    {18, "u_lightPosition", UniformType::VEC3, false, 0},
    {19, "u_lightColor", UniformType::VEC4, false, 0},
    {20, "u_shadowColor", UniformType::VEC4, false, 0},
    {21, "u_textureShadow", UniformType::INT, true, 0},
    {22, "u_alphaRef", UniformType::FLOAT, false, 0},
};

UniformList::UniformList() {
  for (int8_t& s : semanticIndex) s = -1;
}

void UniformList::build(Array<UniformEntry>&& list) {
  entries = std::move(list);
  int32_t words = 0;
  for (UniformEntry& e : entries) {
    e.valueOffset = words;
    // Each entry takes arraySize times its type's word count. For a mat4 of size 1 followed by a
    // vec4 array of 16, the offsets are 0 and 16, and there are 80 words in all.
    words += e.arraySize * uniformTypeInfo(e.type).components;
  }
  values.clear();
  values.resize(words);
  dirty.clear();
  // One bit per entry, rounded up to whole words: 33 entries need 2 words.
  dirty.resize((entries.count() + 31) / 32);
  for (int8_t& s : semanticIndex) s = -1;
  for (int32_t i = 0; i < entries.count(); ++i) {
    // Every entry is checked against all the semantic names, so a program without a given name
    // leaves that slot at -1.
    for (const UniformSemanticInfo& info : uniformSemanticInfo) {
      if (entries[i].name == info.name) semanticIndex[info.id] = int8_t(i);
    }
  }
}

bool UniformList::accepts(const UniformEntry& entry, int32_t type, int32_t count) const {
  if (type != entry.type) {
    debugPrintf("Uniform type mismatch: %s (trying to set) vs %s (actual type)\n", uniformTypeInfo(type).name,
                uniformTypeInfo(entry.type).name);
    return false;
  }
  // count may not exceed the entry's size, and a single value (count 1) only fits an entry of size
  // 1. Count 4 into an array of 16 passes and writes its first 4 elements; count 1 into that array
  // is refused.
  if (count > entry.arraySize || ((count == 1) != (entry.arraySize == 1))) {
    debugPrintf("Uniform array size mismatch: %d (trying to set) vs %d (actual size)\n", count, entry.arraySize);
    return false;
  }
  // A zero or negative count clears both checks but is still refused, and no message is printed.
  return count > 0;
}

void UniformList::set(int32_t index, int32_t type, int32_t components, int32_t count, const void* data) {
  if (index < 0 || index >= entries.count() || !data) return;
  const UniformEntry& entry = entries[index];
  if (!accepts(entry, type, count)) return;
  // The stored words follow the entry's own type; a caller that disagrees about the
  // element size would write past the entry (or past the list), so nothing is stored.
  if (components != uniformTypeInfo(entry.type).components || components <= 0) return;
  // Four bytes a word: a mat4 of count 1 compares and copies 64 bytes.
  size_t bytes = size_t(count) * size_t(components) * 4;
  uint32_t* target = values.data() + entry.valueOffset;
  // Identical data leaves the dirty bit as it is, which is what spares the GL call.
  if (std::memcmp(target, data, bytes) == 0) return;
  std::memcpy(target, data, bytes);
  markDirty(index);
}

void UniformList::setTexture(int32_t index, int32_t type, int32_t count, Texture* texture) {
  if (index < 0 || index >= entries.count()) return;
  UniformEntry& entry = entries[index];
  if (!accepts(entry, type, count)) return;
  // Marked dirty even when the same texture is set again; there is no comparison here.
  entry.texture = texture;
  markDirty(index);
}

int32_t UniformList::find(const char* name) const {
  for (int32_t i = 0; i < entries.count(); ++i) {
    if (entries[i].name == name) return i;
  }
  return -1;
}

void UniformList::setByName(const char* name, int32_t type, int32_t components, int32_t count, const void* data) {
  int32_t i = find(name);
  if (i >= 0) set(i, type, components, count, data);
}

void UniformList::setTextureByName(const char* name, int32_t type, int32_t count, Texture* texture) {
  int32_t i = find(name);
  if (i >= 0) setTexture(i, type, count, texture);
}

void UniformList::setBySemantic(int32_t semantic, int32_t type, int32_t components, int32_t count, const void* data) {
  // A semantic whose uniform the program lacks (index -1) is silently ignored.
  if (semantic < 0 || semantic >= UniformSemantic::COUNT || semanticIndex[semantic] < 0) return;
  set(semanticIndex[semantic], type, components, count, data);
}

void UniformList::setTextureBySemantic(int32_t semantic, int32_t type, int32_t count, Texture* texture) {
  if (semantic < 0 || semantic >= UniformSemantic::COUNT || semanticIndex[semantic] < 0) return;
  setTexture(semanticIndex[semantic], type, count, texture);
}

void UniformList::markAllDirty() {
  for (int32_t i = 0; i < entries.count(); ++i) markDirty(i);
}

// out is appended to, not cleared, so the caller empties it between calls.
void UniformList::takeDirty(Array<int32_t>& out) {
  for (int32_t i = 0; i < entries.count(); ++i) {
    if (isDirty(i)) out.append(i);
  }
  for (uint32_t& word : dirty) word = 0;
}

}  // namespace xt
