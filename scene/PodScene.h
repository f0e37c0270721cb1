#pragma once
// A POD scene in memory: flat arrays of cameras, lights, meshes, nodes, textures and
// materials, with keyframe animation per node and a per-scene cache of node world
// matrices. Every array belongs to the scene (malloc family) unless the scene merely
// shares another scene's arrays (frame cache `notOwned`).
//
// A scene that read successfully is consistent: every index names an existing record,
// parent chains end at a root, key arrays hold every frame their flags and index arrays
// ask for, and every vertex attribute and the triangle list lie inside their buffers.
// Callers may rely on that instead of testing each access.
#include <cstdint>

#include "scene/ToolMaths.h"
#include "scene/VertexData.h"

class CSourceStream;

// Where one vertex attribute (or the triangle list) lives. Either the attribute has its
// own buffer (`pData`, `nDataSize` bytes), or, in an interleaved mesh, it sits at byte
// `nOffset` of the mesh's `pInterleaved` block (`bInterleaved` set, `pData` null).
// Reach the bytes through SPODMesh::dataOf, never by hand.
struct CPODData {
  PodDataType eType;
  std::uint32_t n;        // components per vertex
  std::uint32_t nStride;  // bytes from one vertex to the next
  std::uint8_t* pData;    // owned buffer, or null
  std::uint32_t nDataSize;
  std::uint32_t nOffset;  // into SPODMesh::pInterleaved when bInterleaved
  bool bInterleaved;

  // Back to an empty float attribute: type 1, no components, no stride, no data.
  static void reset(CPODData& data);
  // Frees the attribute's own buffer, if any.
  void freeBuffer();
};

struct CToolBoneBatches {
  std::int32_t* pnBatches;       // nBatchCnt x nBatchBoneMax bone node indices
  std::int32_t* pnBatchBoneCnt;  // bones used by each batch
  std::int32_t* pnBatchOffset;   // first triangle of each batch
  std::int32_t nBatchBoneMax;
  std::int32_t nBatchCnt;

  void release();
};

struct SPODMesh {
  std::uint32_t nNumVertex;
  std::uint32_t nNumFaces;
  std::uint32_t nNumUVW;
  CPODData sFaces;               // triangle indices
  std::uint32_t* pnStripLength;  // triangles per strip; a strip of L takes L + 2 indices
  std::uint32_t nNumStrips;
  CPODData sVertex;
  CPODData sNormals;
  CPODData sTangents;
  CPODData sBinormals;
  CPODData* psUVW;  // nNumUVW channels
  CPODData sVtxColours;
  CPODData sBoneIdx;
  CPODData sBoneWeight;
  std::uint8_t* pInterleaved;  // all attributes in one block, or null
  std::uint32_t nInterleavedSize;
  CToolBoneBatches sBoneBatches;
  std::int32_t ePrimitiveType;
  ToolMATRIXf mUnpackMatrix;

  // The first byte of an attribute (vertex 0): its own buffer or its place in the
  // interleaved block; null when it holds no data. Copies of the record share the
  // scene's buffers and answer the same.
  std::uint8_t* dataOf(const CPODData& data) const;
  // Indices in sFaces: the strips' (length + 2) summed, or 3 per face without strips.
  std::uint64_t indexCount() const;
};

// Animation flags of a node: which kinds have a key per frame.
enum : std::uint32_t {
  kPodAnimPosition = 1u,
  kPodAnimRotation = 2u,
  kPodAnimScale = 4u,
  kPodAnimMatrix = 8u,
};

// Each kind has an optional index array (float offset of each frame's key) and a key
// array; a kind that is not animated holds one key, its static value.
struct PodNode {
  std::int32_t objectIndex;  // mesh, light or camera by the node's place in the array
  char* name;
  std::int32_t materialIndex;  // < 0 none
  std::int32_t parentIndex;    // < 0 root
  std::uint32_t animationFlags;
  std::uint32_t* positionIndices;
  float* positions;  // keys of x, y, z
  std::uint32_t* rotationIndices;
  float* rotations;  // quaternion keys x, y, z, w
  std::uint32_t* scaleIndices;
  float* scales;  // keys of 7 floats, x, y, z used
  std::uint32_t* matrixIndices;
  float* matrices;  // keys of 16 floats, laid out as ToolMATRIXf
};

struct PodCamera {
  std::int32_t targetIndex;  // node index, < 0 none
  float fieldOfView;         // radians; what the camera queries answer
  float farClip;             // distance of the far clipping plane, in scene units
  float nearClip;            // distance of the near clipping plane, in scene units
  float* fieldOfViewKeys;    // radians, one per frame, or null
};

struct PodLight {
  std::int32_t targetIndex;  // node the light points at, < 0 none
  float colour[3];           // red, green, blue, 0 to 1
  std::uint32_t lightType;   // 0 point, 1 directional, 2 spot
  // Constant, linear and quadratic attenuation, the spot's falloff angle (radians) and its
  // falloff exponent.
  float falloff[5];
};

struct PodTexture {
  char* name;  // the texture's file name
};

struct PodMaterial {
  char* name;
  std::int32_t textureIndex;  // the texture the mesh is drawn with, < 0 none
  // The textures of the other maps, < 0 none: ambient, specular colour, specular level,
  // bump, emissive, glossiness, opacity, reflection, refraction.
  std::int32_t mapTextureIndices[9];
  float opacity;            // 0 (clear) to 1 (opaque)
  float ambientColour[3];   // red, green, blue, 0 to 1
  float diffuseColour[3];   // red, green, blue, 0 to 1
  float specularColour[3];  // red, green, blue, 0 to 1
  float shininess;          // specular exponent
  char* effectFile;         // the effect file the material names, or null
  char* effectName;         // the effect in it, or null
  std::uint32_t blendSrcRGB;
  std::uint32_t blendSrcAlpha;
  std::uint32_t blendDstRGB;
  std::uint32_t blendDstAlpha;
  std::uint32_t blendOpRGB;
  std::uint32_t blendOpAlpha;
  float blendColour[4];  // constant blend colour, red, green, blue, alpha
  float blendFactor[4];  // constant blend factors, red, green, blue, alpha
  std::uint32_t flags;
};
using SPODMaterial = PodMaterial;

struct PodFrameCache {
  float frame;  // the frame value last set
  float blend;  // fraction between intFrame and intFrame + 1
  std::int32_t intFrame;
  float* stamps;  // per node: the frame its `current` matrix belongs to
  ToolMATRIXf* current;
  ToolMATRIXf* frameZero;  // world matrices when the cache was built
  std::int32_t notOwned;   // the scene's arrays belong to another scene
};

class PodScene {
 public:
  float backgroundColour[3];  // red, green, blue, 0 to 1
  float ambientColour[3];     // the scene's ambient light, red, green, blue, 0 to 1
  std::uint32_t cameraCount;
  PodCamera* cameras;
  std::uint32_t lightCount;
  PodLight* lights;
  std::uint32_t meshCount;
  SPODMesh* meshes;
  std::uint32_t nodeCount;
  std::uint32_t meshNodeCount;  // the first meshNodeCount nodes are mesh nodes
  PodNode* nodes;
  std::uint32_t textureCount;
  PodTexture* textures;
  std::uint32_t materialCount;
  PodMaterial* materials;
  std::uint32_t frameCount;  // 0: not animated
  std::uint32_t flags;       // bit 0: values are 16.16 fixed point
  PodFrameCache* frameCache;

  PodScene();  // empty: every count 0, every array null
  ~PodScene();
  PodScene(const PodScene&) = delete;
  PodScene& operator=(const PodScene&) = delete;

  // Reads a POD file; 0 on success, 1 when it cannot be opened or read. With buffers given,
  // the file's two optional texts (the exporter's options and its history) are copied into
  // them instead of reading the scene; the game passes none. On failure the scene is left
  // empty.
  std::uint32_t readFromFile(const char* fileName, char* optionsBuffer = nullptr, std::uint32_t optionsSize = 0,
                             char* historyBuffer = nullptr, std::uint32_t historySize = 0);

  // Reads a POD image held in memory, as readFromFile reads a file. The bytes are only
  // read during the call.
  std::uint32_t readFromMemory(const void* data, std::uint32_t size, char* optionsBuffer = nullptr,
                               std::uint32_t optionsSize = 0, char* historyBuffer = nullptr,
                               std::uint32_t historySize = 0);
  // Writes the scene as a POD file that the reader accepts; the texts go into the optional
  // text blocks when not null or empty. 0 on success, 1 when the file cannot be created,
  // a write fails, or a mesh's data does not fit its buffers or mixes an interleaved block
  // with attributes of their own (a partial file may remain). Key arrays must hold what
  // the scene's flags and frame count ask for, as a scene that was read does.
  std::uint32_t writeToFile(const char* path, const char* optionsText = nullptr,
                            const char* historyText = nullptr) const;
  // Frees this scene, then uses `source`'s arrays without owning them, with a frame cache
  // of its own; `source` must outlive it. 1 when the cache cannot be built (the scene is
  // then empty), else 0.
  std::uint32_t shareFrom(const PodScene& source);
  // Frees this scene, then makes it a deep copy of `source` with its own frame cache. A
  // kind whose array cannot be allocated is left empty.
  void copyFrom(const PodScene& source);
  // Frees `out`, then makes it a static copy of this scene at its current frame: no
  // animation; each mesh node keeps its node (at the origin, no parent) and a copy of its
  // mesh whose positions, normals, tangents and binormals are floats in world space, moved
  // by the node or by the bones of each vertex, with the bones gone; every other node holds
  // its world matrix as its one matrix key, with no parent. 1 (and `out` empty) when a mesh
  // is interleaved, a buffer does not hold the mesh's vertices, memory runs out, or `out`
  // is this scene (left untouched); else 0.
  std::uint32_t flattenToStatic(PodScene& out);

  // Frees everything the scene owns and leaves it empty, ready for another read.
  void destroy();

  std::uint32_t initFrameCache();
  void flushFrameCache();
  void setFrame(float frame);

  // The node's local parts for the current frame.
  void scalingMatrix(ToolMATRIXf& out, const PodNode& node) const;
  ToolMATRIXf scalingMatrix(const PodNode& node) const;
  void rotationMatrix(ToolMATRIXf& out, const PodNode& node) const;
  ToolMATRIXf rotationMatrix(const PodNode& node) const;
  void translationMatrix(ToolMATRIXf& out, const PodNode& node) const;
  ToolMATRIXf translationMatrix(const PodNode& node) const;
  void transformationMatrix(ToolMATRIXf& out, const PodNode& node) const;
  ToolMATRIXf transformationMatrix(const PodNode& node) const;
  // The position for the current frame; out untouched when the node has no position keys.
  void positionVector(ToolVec3& out, const PodNode& node) const;

  // Local matrix times the parent chain, from the keys every time.
  void computeWorldMatrix(ToolMATRIXf& out, const PodNode& node) const;
  ToolMATRIXf computeWorldMatrix(const PodNode& node) const;
  // The same through the frame cache.
  void worldMatrix(ToolMATRIXf& out, const PodNode& node);
  ToolMATRIXf worldMatrix(const PodNode& node);
  // W0(meshNode) x inverse(W0(boneNode)) x W(boneNode) at the current frame.
  void boneMatrix(ToolMATRIXf& out, const PodNode& meshNode, const PodNode& boneNode);
  ToolMATRIXf boneMatrix(const PodNode& meshNode, const PodNode& boneNode);

  // Camera and light placement; an index outside the scene answers 0 and leaves the
  // outputs untouched.
  float cameraQuery(ToolVec3& position, ToolVec3& target, std::uint32_t cameraIndex);
  float cameraQueryDirection(ToolVec3& position, ToolVec3& direction, std::uint32_t cameraIndex);
  void lightQuery(ToolVec3& position, ToolVec3& direction, std::uint32_t lightIndex);
  ToolVec4 lightPosition(std::uint32_t lightIndex);   // (x, y, z, 1)
  ToolVec4 lightDirection(std::uint32_t lightIndex);  // (x, y, z, 0)

  // Switches the scene between 16.16 fixed point and float and flips flags bit 0.
  static void convertFixedToFloat(PodScene& scene);

 private:
  void zero();
  // The two frames to blend between, kept inside the scene's frames.
  void keyFrames(std::uint32_t& first, std::uint32_t& second, float& blend) const;
  // The keys of one kind (keys of k floats) to blend between at the current frame; both
  // are its one static key when the kind is not animated.
  void keyPair(const std::uint32_t* indices, const float* keys, bool animated, std::uint32_t k, const float*& a,
               const float*& b, float& blend) const;
  // The first three floats of that blend (positions and scales).
  ToolVec3 blendedXyz(const std::uint32_t* indices, const float* keys, bool animated, std::uint32_t k) const;
  std::int64_t nodeIndexOf(const PodNode& node) const;
  // The camera's float for the current frame: its keys blended, or its static value.
  float cameraFieldOfView(const PodCamera& camera) const;
};

// The reader of the POD file format; 0 on success, 1 on failure.
std::uint32_t ReadPOD(PodScene& scene, CSourceStream& stream, char* optionsBuffer, std::uint32_t optionsSize,
                      char* historyBuffer, std::uint32_t historySize);
bool readPodBlockMarker(CSourceStream& stream, std::uint32_t& id, std::uint32_t& length);
bool readPodWord(CSourceStream& stream, std::uint32_t& out);
// A zero-filled buffer of `length` bytes read from the stream; nothing for 0.
bool readPodBytes(CSourceStream& stream, void*& buffer, std::uint32_t length);
// length / 4 (or / 2) little-endian values; nothing below one value. A partial value at
// the end is skipped so that the stream stays in step with the blocks.
bool readPodArray(CSourceStream& stream, std::uint32_t*& array, std::uint32_t length);
bool readPodArray(CSourceStream& stream, std::uint16_t*& array, std::uint32_t length);
bool readPodDataBlock(CPODData& data, CSourceStream& stream, std::uint32_t blockId, bool values);
// Reverses multi-byte vertex components of an interleaved mesh on a big-endian host.
void byteSwapMeshData(SPODMesh& mesh);
// Floats in one key array of a node: k for a kind that is not animated; with an index
// array the largest of its `frameCount` indices plus k (k without frames); otherwise one
// key of k floats per frame.
std::uint64_t podKeyFloatCount(const std::uint32_t* indices, bool animated, std::uint32_t frameCount, std::uint32_t k);
