// Which GL renderers count as drawing on the processor (the window then skips multisampling).
#include <gtest/gtest.h>

#include "platform/Window.h"

namespace {

TEST(WindowTest, SoftwareRenderersAreToldApartFromHardware) {
  struct Case {
    const char* name;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"GDI Generic Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::isSoftwareRenderer(c.name), c.software) << (c.name ? c.name : "(null)");
  }
}

}  // namespace
