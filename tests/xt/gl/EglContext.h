#pragma once
// A real OpenGL 2.1 compatibility context on Mesa's software rasteriser, made through EGL
// with no window: the drawing goes into a frame buffer object of the given size, with an
// RGBA8 colour and a 24-bit depth / 8-bit stencil render buffer. Creating one loads
// xt::gl from EGL.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xt/gl/GLFunctions.h"

class EglContext {
 public:
  // Throws std::runtime_error saying which step failed when no context can be made.
  EglContext(int width, int height);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  GLuint framebuffer() const { return framebuffer_; }
  std::string renderer() const;

  // Makes the context current, reloads xt::gl from EGL and binds the frame buffer.
  void activate();

  // The frame buffer's pixels, RGBA, bottom row first.
  std::vector<uint8_t> readPixels() const;

  // Gives the frame buffer a new size (its contents are then undefined) and makes it current.
  void resize(int width, int height);

  // One process-wide context, made on first use and sized for each caller (tests that want
  // different sizes run in any order in one process); the error text when none can be made.
  static EglContext* shared(int width, int height, std::string* error);

 private:
  void* display_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  GLuint framebuffer_ = 0;
  GLuint colorBuffer_ = 0;
  GLuint depthBuffer_ = 0;
};
