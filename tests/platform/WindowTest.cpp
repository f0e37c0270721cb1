// Which GL renderers count as drawing on the processor (the window then skips multisampling),
// the size a window takes on a desktop of a given usable area, and when there is no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// A 1280 x 800 window with its 40-pixel title bar on a 1280 x 800 desktop put the card strip
// off the bottom: the window shrinks, keeping its shape, to fit with its frame.
TEST(WindowTest, AWindowFitsTheDesktopsUsableAreaWithItsFrame) {
  using platform::WindowSize;
  struct Case {
    const char* what;
    WindowSize wanted, usable;
    int frame;
    WindowSize expected;
  };
  const Case cases[] = {
      {"fits already", {1280, 800}, {1920, 1050}, 40, {1280, 800}},
      {"desktop of the window's size", {1280, 800}, {1280, 800}, 40, {1216, 760}},
      {"a panel takes 28 pixels", {1280, 800}, {1280, 772}, 30, {1187, 742}},
      {"narrow desktop", {1280, 800}, {1024, 768}, 0, {1024, 640}},
      {"never below the smallest window", {1280, 800}, {1000, 640}, 40, {960, 600}},
      {"a desktop smaller than that", {1280, 800}, {700, 500}, 40, {700, 460}},
      {"usable area unknown", {1280, 800}, {0, 0}, 40, {1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowSize got = platform::fitWindowSize(c.wanted, c.usable, c.frame);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    if (c.usable.width > 0) {
      EXPECT_LE(got.width, c.usable.width);
      EXPECT_LE(got.height + c.frame, std::max(c.usable.height, platform::kMinimumWindowHeight + c.frame));
    }
  }
}

// Started where there is no desktop (over ssh, from a service) the game says so instead of
// running on a driver that shows nothing; a driver asked for by name is taken as asked.
TEST(WindowTest, NoDisplayIsToldUnlessADriverIsNamed) {
  struct Case {
    const char *display, *wayland, *driver;
    bool missing;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, true},
      {"", "", "", true},
      {":0", nullptr, nullptr, false},
      {nullptr, "wayland-0", nullptr, false},
      {nullptr, nullptr, "offscreen", false},
      {nullptr, nullptr, "dummy", false},
      {"", nullptr, "x11", false},
  };
  for (const Case& c : cases) {
    const std::string said = platform::displayMissing(c.display, c.wayland, c.driver);
    EXPECT_EQ(!said.empty(), c.missing) << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
                                        << (c.driver ? c.driver : "-");
    if (c.missing) {
      EXPECT_EQ(said.rfind("No display: ", 0), 0u) << said;
    }
  }
}

TEST(WindowTest, ADriverIsNamedOnlyByItsWholeName) {
  struct Case {
    const char* variable;
    const char* driver;
    bool named;
  };
  const Case cases[] = {
      {"offscreen", "offscreen", true},
      {"x11,offscreen", "offscreen", true},
      {"offscreen,x11", "offscreen", true},
      {"x11", "offscreen", false},
      {"offscreens", "offscreen", false},
      {"off", "offscreen", false},
      {"", "dummy", false},
      {nullptr, "dummy", false},
      {"x11,,dummy", "dummy", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::videoDriverNamed(c.variable, c.driver), c.named)
        << (c.variable ? c.variable : "(unset)") << " / " << c.driver;
  }
}

}  // namespace
