// bench_shadows: the median time of one frame with stencil shadows off and on: a ground
// plane, the bike and a row of tall boxes, drawn as the world pass draws them (opaque pass,
// the two volume passes, the darkening and the casters drawn again), on a headless Mesa
// context of 1280 x 800 over the generated resource tree. With --png PATH the shadowed
// frame is also written as a picture.
//
//   bench_shadows [frames] [boxes] [--png PATH]     (default 60 frames, 40 boxes)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "EglContext.h"
#include "game/world/WorldResources.h"
#include "render/RenderQueue.h"
#include "render/ShadowPasses.h"
#include "render/ShadowVolume.h"
#include "scene/PodScene.h"
#include "xt/FileSystem.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

// Each POD model is loaded into a Model that holds per-mesh geometry, shadow volumes, textured
// sprites and its lowest point. main stands one bike and a row of boxes on the ground by lifting
// each one by minus that lowest point. The frame lambda draws the ground and every model, and with
// shadows on it adds the volume passes, the darkening and a redraw of the bike. Each mode gets one
// untimed warm-up frame and then `frames` timed frames, reported as the middle of the sorted
// times. The box volumes are built once, for all frames, through a static flag.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// volumes and sprites run parallel to meshes, one entry per mesh index; minY is the lowest vertex
// height after the mesh's frame-0 matrix.
struct Model {
  PodScene scene;
  PodMeshList meshes;
  std::vector<ShadowVolume> volumes;  // one per mesh node
  std::vector<xt::Sprite> sprites;
  float minY = 0.0f;
};

// Returns false only when the file cannot be read; meshes without float positions still load but
// leave minY alone.
bool loadModel(const std::string& path, Model& m, RenderQueue& queue, xt::ResourceManager& resources) {
  if (m.scene.readFromFile(path.c_str()) != 0) return false;
  m.scene.setFrame(0.0f);
  m.meshes.build(m.scene);
  m.volumes.resize(size_t(m.meshes.size()));
  m.sprites.resize(size_t(m.meshes.size()));
  // Starts high so that any vertex lowers it; if no mesh has float positions it stays 1e9.
  m.minY = 1e9f;
  for (int32_t i = 0; i < m.meshes.size(); ++i) {
    m.volumes[size_t(i)].initFromPod(m.scene, m.meshes.names[size_t(i)].c_str());
    std::string texture = m.meshes.textureNames[size_t(i)];
    if (!texture.empty()) {
      queue.ensureTexture(texture.c_str());
      // The texture is requested with its extension and then looked up without it, so "red.pvr" is
      // fetched as "red".
      if (const size_t dot = texture.rfind('.'); dot != std::string::npos) texture.resize(dot);
      m.sprites[size_t(i)].texture = resources.getTexture(texture.c_str());
    }
    // The lowest point, so the model can stand on the ground.
    const PodNode& node = m.scene.nodes[i];
    // A node with a negative objectIndex carries no mesh, so it has no vertices to measure.
    if (node.objectIndex < 0) continue;
    const SPODMesh& mesh = m.scene.meshes[node.objectIndex];
    const uint8_t* v = mesh.dataOf(mesh.sVertex);
    if (!v || mesh.sVertex.eType != PodDataType::Float32) continue;
    const xt::Mat4& world = m.meshes.matrices[size_t(i)][0];
    for (uint32_t k = 0; k < mesh.nNumVertex; ++k) {
      float p[3];
      // Copies the three position floats of vertex k at its stride; memcpy avoids reading floats
      // from a possibly unaligned byte offset.
      std::memcpy(p, v + size_t(k) * mesh.sVertex.nStride, 12);
      xt::Mat4::transformPoints3(world, 1, p, p);
      m.minY = std::min(m.minY, p[1]);
    }
  }
  return true;
}

// Puts x, y, z in elements 12 to 14, the translation of the matrix.
xt::Mat4 place(float x, float y, float z) {
  xt::Mat4 m = xt::Mat4::identity;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

struct Placed {
  // Not owned: points at bike or box in main, which outlive the scene vector.
  Model* model;
  xt::Mat4 pose;
};

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60, boxes = 40;
  std::string png;
  std::vector<std::string> numbers;
  // Arguments other than "--png PATH" are positional. A trailing "--png" with no path falls into
  // numbers, and atoi turns it into 0.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else {
      numbers.emplace_back(argv[i]);
    }
  }
  // Both are clamped to at least 1, so "0" or a non-number gives one frame or one box.
  if (numbers.size() > 0) frames = std::max(1, std::atoi(numbers[0].c_str()));
  if (numbers.size() > 1) boxes = std::max(1, std::atoi(numbers[1].c_str()));

  std::string error;
  EglContext* gl = EglContext::shared(kWidth, kHeight, &error);
  if (!gl) {
    std::fprintf(stderr, "bench_shadows: no OpenGL context through EGL: %s\n", error.c_str());
    return 1;
  }
  gl->activate();
  using xt::GraphicsDeviceGLES2;
  GraphicsDeviceGLES2::defaultWidth = kWidth;
  GraphicsDeviceGLES2::defaultHeight = kHeight;
  GraphicsDeviceGLES2::init();
  GraphicsDeviceGLES2::setViewport({0, 0, kWidth, kHeight});

  xt::IOSFileSystem files;
  xt::ResourceManager resources(&files, xt::String(RV_RESOURCES_DIR));
  RenderQueue queue;
  if (queue.init(&resources, RV_RESOURCES_DIR) != 0) {
    std::fprintf(stderr, "bench_shadows: the render queue did not start\n");
    return 1;
  }
  LightRecord light;
  light.direction[0] = -0.4f;
  light.direction[1] = -1.0f;
  light.direction[2] = -0.6f;
  Model bike, box;
  if (!loadModel(std::string(RV_RESOURCES_DIR) + "bike_red.pod", bike, queue, resources) ||
      !loadModel(std::string(RV_RESOURCES_DIR) + "Constant/le_box_12.pod", box, queue, resources)) {
    std::fprintf(stderr, "bench_shadows: the bike or the tall box model is missing\n");
    return 1;
  }

  // The camera a few metres in front of the bike, a little above it.
  xt::Mat4 projection, view;
  xt::Mat4::perspective(projection, 45.0f, float(kWidth) / float(kHeight), 50.0f, 20000.0f);
  const float eye[3] = {60.0f, 260.0f, 700.0f}, target[3] = {60.0f, 80.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  xt::Mat4::lookAt(view, eye, target, up);

  std::vector<Placed> scene;
  // Lifting by -minY puts the lowest vertex on y = 0: with a minY of -12, the bike sits at y = 12.
  scene.push_back({&bike, place(0.0f, -bike.minY, 0.0f)});
  // Boxes are 260 apart from x = 230, so with 40 boxes the last stands at x = 10370, inside the
  // ground strip that ends at 12000.
  for (int i = 0; i < boxes; ++i) scene.push_back({&box, place(230.0f + 260.0f * float(i), -box.minY, -40.0f)});
  // The volumes extrude along this direction, which is separate from the LightRecord given to
  // queue.setLight.
  const float lightDir[3] = {kDefaultShadowLightDir.x, kDefaultShadowLightDir.y, kDefaultShadowLightDir.z};

  auto drawModel = [&](const Placed& p) {
    for (int32_t i = 0; i < p.model->meshes.size(); ++i) {
      xt::Mat4 model = p.pose, mv;
      // The pose applies after the mesh's own frame-0 matrix, the same order drawVolumes uses.
      model.multiply(p.model->meshes.matrices[size_t(i)][0]);
      xt::Mat4::multiply(mv, view, model);
      const xt::Sprite* sprite = p.model->sprites[size_t(i)].texture ? &p.model->sprites[size_t(i)] : nullptr;
      queue.drawMesh(p.model->meshes.geometries[size_t(i)].get(), sprite, mv);
    }
  };
  // With update set, the volume is rebuilt for lightDir and the model matrix; without it, the last
  // built volume is drawn again.
  auto drawVolumes = [&](const Placed& p, bool update) {
    for (int32_t i = 0; i < p.model->meshes.size(); ++i) {
      xt::Mat4 model = p.pose, mv;
      model.multiply(p.model->meshes.matrices[size_t(i)][0]);
      if (update) p.model->volumes[size_t(i)].update(0, lightDir, model);
      xt::Mat4::multiply(mv, view, model);
      p.model->volumes[size_t(i)].draw(queue, nullptr, mv);
    }
  };
  auto frame = [&](bool shadows) {
    static const float kSky[4] = {0.45f, 0.7f, 0.95f, 1.0f};
    // The stencil is cleared only on shadowed frames, the only frames that use it.
    GraphicsDeviceGLES2::clear(1, kSky, true, 1.0f, shadows, kShadowStencilClear);
    GraphicsDeviceGLES2::setProjectionMatrix(projection);
    queue.setLight(&light);
    // The ground: a wide strip at y = 0 running into the distance.
    const float groundColour[4] = {0.42f, 0.74f, 0.3f, 1.0f};
    // Four corners of a quad at y = 0, spanning x from -3000 to 12000 and z from 400 to -1500.
    const float ground[12] = {-3000, 0, 400, 12000, 0, 400, 12000, 0, -1500, -3000, 0, -1500};
    queue.beginFlatQuads();
    queue.setMode(RenderMode::Opaque);
    queue.addSprite(ground, 4, nullptr, view, groundColour, nullptr);
    queue.endFlatQuads();
    queue.setMode(RenderMode::Opaque);
    for (const Placed& p : scene) drawModel(p);
    queue.flushAll();
    if (shadows) {
      // The bike moves every frame; the boxes stand still and keep their volumes.
      static bool boxesBuilt = false;
      beginFirstVolumePass(queue);
      for (const Placed& p : scene) drawVolumes(p, p.model == &bike || !boxesBuilt);
      boxesBuilt = true;
      queue.flushAll();
      beginSecondVolumePass();
      // The second pass reuses the volumes built in the first pass.
      for (const Placed& p : scene) drawVolumes(p, false);
      queue.flush(true);
      endVolumePasses();
      darkenShadowedPixels(queue);
      beginShadowedRedrawPass(queue);
      queue.setMode(RenderMode::Opaque);
      // Only scene[0], the bike, is drawn again after the darkening.
      drawModel(scene[0]);
      queue.flushAll();
      endStencilShadows();
    }
    // Waiting for the GPU makes each timed frame include its rendering and not just the command
    // submission.
    xt::gl.glFinish();
  };

  double medians[2] = {0.0, 0.0};
  for (int shadows = 0; shadows < 2; ++shadows) {
    std::vector<double> times;
    // The untimed warm-up also builds the box volumes, so no timed frame pays for them.
    frame(shadows != 0);  // warm-up: programs, textures, first volumes
    for (int f = 0; f < frames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      frame(shadows != 0);
      times.push_back(msSince(t0));
    }
    std::sort(times.begin(), times.end());
    // The upper middle for even counts: 60 sorted times give index 30.
    medians[shadows] = times[times.size() / 2];
  }
  std::printf("bench_shadows: %d x %d, the bike and %d tall boxes, %d frames each\n", kWidth, kHeight, boxes, frames);
  std::printf("  shadows off: median %.2f ms a frame\n", medians[0]);
  std::printf("  shadows on:  median %.2f ms a frame (+%.2f ms)\n", medians[1], medians[1] - medians[0]);

  if (!png.empty()) {
    // A fresh shadowed frame, so the buffer read back holds the shadows.
    frame(true);
    std::vector<uint8_t> pixels = gl->readPixels();
    std::vector<uint8_t> topDown(pixels.size());
    const size_t row = size_t(kWidth) * 4;
    // Row y of the picture takes row kHeight - 1 - y of the buffer, because the read starts at the
    // bottom row and the PNG at the top.
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(&pixels[size_t(kHeight - 1 - y) * row], row, &topDown[size_t(y) * row]);
    if (!stbi_write_png(png.c_str(), kWidth, kHeight, 4, topDown.data(), int(row))) {
      std::fprintf(stderr, "bench_shadows: could not write %s\n", png.c_str());
      return 1;
    }
    std::printf("  picture: %s\n", png.c_str());
  }
  // The volume geometry is released here, while the GL context is still active.
  for (const Placed& p : scene)
    for (ShadowVolume& v : p.model->volumes) v.releaseGeometry();
  return 0;
}
