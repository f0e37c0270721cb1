#pragma once
// The screens are whole down to the smallest window the game allows (800 x 600: they are
// laid out on the height, and the card strip needs 4:3). The window asks the window manager
// for no less, but one that ignores the hint, or none at all, can leave the game a smaller
// window (320 x 240, even 1 x 1). There the game lays its screens out at the minimum height,
// drawn into a frame buffer and scaled down into the window: as wide as the window's shape
// makes it, or, for a window narrower than 4:3, at the minimum itself with bars above and
// below. The pointer is mapped the same way, so a click lands on what is drawn under it.
//
// Game thread only; the frame buffer belongs to the window's GL context.
#include <cstdint>

#include "platform/Window.h"

// What the screens are laid out on for a window's drawable, and where that picture goes in
// the window: its bottom-left corner and how many layout pixels one pixel of the window
// stands for (1: drawn straight into the window, which it fills).
struct LayoutFit {
  platform::WindowSize layout;
  float scale = 1.0f;
  std::int32_t offsetX = 0, offsetY = 0;  // window pixels from the bottom left
  // The picture's size in the window.
  platform::WindowSize shown() const;
  // A window point to the layout's and back, both from the bottom left.
  float layoutX(float windowX) const { return (windowX - static_cast<float>(offsetX)) * scale; }
  float layoutY(float windowY) const { return (windowY - static_cast<float>(offsetY)) * scale; }
  float windowX(float layoutX) const { return layoutX / scale + static_cast<float>(offsetX); }
  float windowY(float layoutY) const { return layoutY / scale + static_cast<float>(offsetY); }
  bool operator==(const LayoutFit&) const = default;
};

// The drawable itself when it holds the minimum on both sides (or has no area at all); otherwise
// the minimum height, as wide as the drawable's shape makes it but never narrower than the minimum
// width, centred.
LayoutFit layoutForWindow(platform::WindowSize drawable);

// The frame buffer a scaled layout is drawn into.
class ScaledLayoutFrame {
 public:
  ScaledLayoutFrame() = default;
  ~ScaledLayoutFrame();
  ScaledLayoutFrame(const ScaledLayoutFrame&) = delete;
  ScaledLayoutFrame& operator=(const ScaledLayoutFrame&) = delete;

  // Before a frame: for a scaled layout, binds a frame buffer of the layout's size (with depth and
  // stencil, as the window's) as the one the game draws into, and answers true; false, drawing
  // straight into the window, when the layout is the window's own or no such frame buffer can be
  // had (the picture is then cropped, as it would be without).
  bool begin(const LayoutFit& fit);
  // After a frame begun with true: the picture scaled into its place in the window's `drawable`
  // (black around it), and the window's frame buffer bound again.
  void end(const LayoutFit& fit, platform::WindowSize drawable);
  // Deletes the frame buffer (before the context goes).
  void release();

 private:
  std::uint32_t framebuffer_ = 0;
  std::uint32_t colour_ = 0;
  std::uint32_t depthStencil_ = 0;
  // A second buffer at the window's size: a multisampled window takes a picture only at the size it
  // has, so the scaling goes through this one.
  std::uint32_t windowSized_ = 0;
  std::uint32_t windowSizedColour_ = 0;
  platform::WindowSize size_;
  platform::WindowSize windowSize_;
  bool failed_ = false;
};
