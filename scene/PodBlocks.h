#pragma once
// The block ids of the POD file format, shared by the reader, the writer and the tests'
// block writer. A block is (id, length, payload); a parent block has length 0 and ends with
// a block of its id with kEndBit set.
#include <cstdint>

namespace pod {

constexpr std::uint32_t kEndBit = 0x80000000u;

enum Block : std::uint32_t {
  kVersion = 1000,
  kScene = 1001,
  kExportOptions = 1002,
  kHistory = 1003,
  kVersionSwapped = 0xE8030000u,  // the version id written by a host of the other byte order

  kSceneBackgroundColour = 2000,
  kSceneAmbientColour = 2001,
  kSceneCameraCount = 2002,
  kSceneLightCount = 2003,
  kSceneMeshCount = 2004,
  kSceneNodeCount = 2005,
  kSceneMeshNodeCount = 2006,
  kSceneTextureCount = 2007,
  kSceneMaterialCount = 2008,
  kSceneFrameCount = 2009,
  kSceneCamera = 2010,
  kSceneLight = 2011,
  kSceneMesh = 2012,
  kSceneNode = 2013,
  kSceneTexture = 2014,
  kSceneMaterial = 2015,
  kSceneFlags = 2016,

  kMaterialName = 3000,
  kMaterialTextureIndex = 3001,
  kMaterialOpacity = 3002,
  kMaterialAmbientColour = 3003,
  kMaterialDiffuseColour = 3004,
  kMaterialSpecularColour = 3005,
  kMaterialShininess = 3006,
  kMaterialEffectFile = 3007,
  kMaterialEffectName = 3008,
  kMaterialMapTextureFirst = 3009,
  kMaterialMapTextureLast = 3017,  // nine in all
  kMaterialBlendSrcRGB = 3018,
  kMaterialBlendSrcAlpha = 3019,
  kMaterialBlendDstRGB = 3020,
  kMaterialBlendDstAlpha = 3021,
  kMaterialBlendOpRGB = 3022,
  kMaterialBlendOpAlpha = 3023,
  kMaterialBlendColour = 3024,
  kMaterialBlendFactor = 3025,
  kMaterialFlags = 3026,

  kTextureName = 4000,

  kNodeObjectIndex = 5000,
  kNodeName = 5001,
  kNodeMaterialIndex = 5002,
  kNodeParentIndex = 5003,
  kNodePosition = 5004,
  kNodeRotation = 5005,
  kNodeScale = 5006,
  kNodePositionKeys = 5007,
  kNodeRotationKeys = 5008,
  kNodeScaleKeys = 5009,
  kNodeIgnored = 5010,  // read past
  kNodeMatrixKeys = 5011,
  kNodeAnimationFlags = 5012,
  kNodePositionIndices = 5013,
  kNodeRotationIndices = 5014,
  kNodeScaleIndices = 5015,
  kNodeMatrixIndices = 5016,

  kMeshVertexCount = 6000,
  kMeshFaceCount = 6001,
  kMeshUVWCount = 6002,
  kMeshFaces = 6003,
  kMeshStripLengths = 6004,
  kMeshStripCount = 6005,
  kMeshVertices = 6006,
  kMeshNormals = 6007,
  kMeshTangents = 6008,
  kMeshBinormals = 6009,
  kMeshUVW = 6010,
  kMeshColours = 6011,
  kMeshBoneIndices = 6012,
  kMeshBoneWeights = 6013,
  kMeshInterleaved = 6014,
  kMeshBatches = 6015,
  kMeshBatchBoneCounts = 6016,
  kMeshBatchOffsets = 6017,
  kMeshBatchBoneMax = 6018,
  kMeshBatchCount = 6019,
  kMeshUnpackMatrix = 6020,

  kLightTarget = 7000,
  kLightColour = 7001,
  kLightType = 7002,
  kLightConstantAttenuation = 7003,
  kLightLinearAttenuation = 7004,
  kLightQuadraticAttenuation = 7005,
  kLightFalloffAngle = 7006,
  kLightFalloffExponent = 7007,

  kCameraTarget = 8000,
  kCameraFieldOfView = 8001,
  kCameraFarClip = 8002,
  kCameraNearClip = 8003,
  kCameraFieldOfViewKeys = 8004,

  kDataType = 9000,
  kDataComponents = 9001,
  kDataStride = 9002,
  kDataValues = 9003,
};

}  // namespace pod
