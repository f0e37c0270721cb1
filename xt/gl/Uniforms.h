#pragma once
// A program's active uniforms with their values. Callers set values by name or by one of
// the well-known semantics; the list compares word by word and marks only real changes
// dirty, so unchanged uniforms cost no GL call at the next draw.
#include <cstdint>

#include "xt/Array.h"
#include "xt/String.h"

namespace xt {

class Texture;

// Uniform type codes; UNKNOWN has no row in the type table.
namespace UniformType {
enum : int32_t {
  FLOAT = 0,
  VEC2,
  VEC3,
  VEC4,
  INT,
  IVEC2,
  IVEC3,
  IVEC4,
  BOOL,
  BVEC2,
  BVEC3,
  BVEC4,
  MAT2,
  MAT3,
  MAT4,
  TEXTURE2D,
  TEXTURECUBE,
  UNKNOWN
};
}

struct UniformTypeInfo {
  const char* name;    // the GLSL name
  int32_t components;  // 32-bit words per element
  bool texture;
};
// The type table row; UNKNOWN and codes outside the table give {"unknown", 0, false}.
UniformTypeInfo uniformTypeInfo(int32_t type);

namespace UniformSemantic {
enum : int32_t {
  MV_MATRIX = 0,
  MVP_MATRIX,
  PROJ_MATRIX,
  COLOR,
  TEXTURE_MAIN,
  TEX0_SCALE_OFFSET,
  TEXTURE_SPECULAR,
  TEX1_SCALE_OFFSET,
  BONES_PER_VERTEX,
  BONE_MATRIX_ARRAY,
  MATERIAL_AMBIENT,
  MATERIAL_DIFFUSE,
  MATERIAL_SPECULAR,
  MATERIAL_EMISSIVE,
  MATERIAL_SHININESS,
  FOG_COLOR,
  FOG_MIN_DISTANCE,
  FOG_MAX_DISTANCE,
  LIGHT_POSITION,
  LIGHT_COLOR,
  SHADOW_COLOR,
  TEXTURE_SHADOW,
  ALPHA_REF,
  COUNT
};
}

// Only the names take part in matching; the rest describes what the shaders declare.
struct UniformSemanticInfo {
  int32_t id;
  const char* name;
  int32_t type;
  bool texture;
  int32_t arraySize;  // 0 for a single value
};
extern const UniformSemanticInfo uniformSemanticInfo[UniformSemantic::COUNT];

struct UniformEntry {
  String name;           // without a trailing "[0]"
  int32_t location = 0;  // GL location; a sampler's texture unit
  int32_t type = UniformType::UNKNOWN;
  int32_t arraySize = 0;       // GL's size
  int32_t valueOffset = -1;    // word offset into the list's values
  int32_t kind = 3;            // SamplerKind; 3 for a value
  Texture* texture = nullptr;  // not owned
};

class UniformList {
 public:
  UniformList();

  // Takes the reflected entries: lays out their values (zeroed), makes the dirty bits
  // (all clear) and fills the semantic table (a later entry of the same name wins).
  void build(Array<UniformEntry>&& list);

  void set(int32_t index, int32_t type, int32_t components, int32_t count, const void* data);
  void setTexture(int32_t index, int32_t type, int32_t count, Texture* texture);
  void setByName(const char* name, int32_t type, int32_t components, int32_t count, const void* data);
  void setTextureByName(const char* name, int32_t type, int32_t count, Texture* texture);
  void setBySemantic(int32_t semantic, int32_t type, int32_t components, int32_t count, const void* data);
  void setTextureBySemantic(int32_t semantic, int32_t type, int32_t count, Texture* texture);

  // The first entry of that name, or -1.
  int32_t find(const char* name) const;
  bool isDirty(int32_t index) const { return (dirty[index >> 5] >> (index & 31)) & 1u; }
  void markDirty(int32_t index) { dirty[index >> 5] |= 1u << (index & 31); }
  void markAllDirty();
  // Appends the dirty entries' indices to out and clears every dirty bit.
  void takeDirty(Array<int32_t>& out);

  Array<UniformEntry> entries;
  Array<uint32_t> values;
  Array<uint32_t> dirty;
  int8_t semanticIndex[UniformSemantic::COUNT];

 private:
  // The checks common to set and setTexture; prints the mismatch messages.
  bool accepts(const UniformEntry& entry, int32_t type, int32_t count) const;
};

}  // namespace xt
