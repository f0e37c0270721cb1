// Alert texts as hostile input: any bytes are wrapped, fitted into the alert box and cut into
// overlay texts without reading past them, and every line the wrap gives stays within its
// 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "measuring_canvas.h"
#include "screens/OverlayCanvas.h"
#include "screens/OverlayFrame.h"
#include "screens/UiMetrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the line width; the rest is the message.
  const float limit = static_cast<float>(data[0]) * 4.0f;
  const std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
  MeasuringCanvas canvas;
  const AlertMessageLayout layout = layoutAlertMessage(canvas, message.c_str(), 20.0f, limit, 200.0f);
  for (const std::string& line : layout.lines) {
    if (line.size() > static_cast<std::size_t>(OverlayText::kCapacity)) std::abort();
    OverlayText t;
    setOverlayText(t, line.c_str());
    appendOverlayText(t, message.c_str());
    if (t.length > OverlayText::kCapacity || t.text[t.length] != '\0') std::abort();
  }
  return 0;
}
