/*
 * Builds the process-wide GL dispatch table from a name-lookup callback. kNames follows the
 * XT_GL_FUNCTIONS order, so a GLFunctionId indexes it directly. loadGLFunctions walks the same
 * list, resolving each name into its slot of gl and trying suffixed variants when the plain name
 * is not found.
 */
#include "xt/gl/GLFunctions.h"

#include <cstdio>
#include <type_traits>

namespace xt {

GLFunctions gl;

namespace {

const char* const kNames[] = {
#define XT_GL_NAME(name, type) #name,
    XT_GL_FUNCTIONS(XT_GL_NAME)
#undef XT_GL_NAME
};

void* lookUp(GLGetProcAddress getProcAddress, const char* name) {
  if (void* p = getProcAddress(name)) return p;
  static const char* const kSuffixes[] = {"EXT", "ARB"};
  for (const char* suffix : kSuffixes) {
    char buffer[96];
    // snprintf stops at the buffer size, so every candidate name stays null-terminated.
    std::snprintf(buffer, sizeof buffer, "%s%s", name, suffix);
    if (void* p = getProcAddress(buffer)) return p;
  }
  return nullptr;
}

}  // namespace

const char* glFunctionName(GLFunctionId id) {
  int32_t i = int32_t(id);
  return (i >= 0 && i < kGLFunctionCount) ? kNames[i] : nullptr;
}

int32_t loadGLFunctions(GLGetProcAddress getProcAddress, const char** firstMissing) {
  int32_t missing = 0;
  if (firstMissing) *firstMissing = nullptr;
  auto load = [&](auto& slot, const char* name) {
    void* p = getProcAddress ? lookUp(getProcAddress, name) : nullptr;
    // The untyped address is cast to the slot's own pointer type, so each member keeps its
    // declared signature; a null address leaves the slot null.
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
    if (!p) {
      // Only the first failure is stored; later failures only raise the count.
      if (firstMissing && !*firstMissing) *firstMissing = name;
      ++missing;
    }
  };
#define XT_GL_LOAD(name, type) load(gl.name, #name);
  XT_GL_FUNCTIONS(XT_GL_LOAD)
#undef XT_GL_LOAD
  return missing;
}

}  // namespace xt
