// Feeds arbitrary bytes to the engine stream readers the way the file loaders use them:
// length-prefixed and terminated strings, lines, typed values, seeks and whole-text reads.
#include <cstddef>
#include <cstdint>

#include "xt/Exception.h"
#include "xt/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  xt::MemoryInStream in(data, int32_t(size));
  xt::String all = in.readAllText();
  if (all.length() != int32_t(size)) __builtin_trap();
  try {
    // Seeks may go backwards, so the number of steps is bounded.
    for (int step = 0; step < 4096; ++step) {
      int op = in.readByte();
      if (op < 0) break;
      switch (op % 6) {
        case 0:
          in.readString();
          break;
        case 1:
          in.readCString();
          break;
        case 2: {
          char line[64];
          xt::LineReader(&in).readLine(line, sizeof line);
          break;
        }
        case 3:
          in.seek(in.readI16(), in.readU8() % 4);
          break;
        case 4: {
          float v[4];
          in.readVec4(v);
          in.readU64();
          break;
        }
        default: {
          xt::String s(reinterpret_cast<const char*>(data), int32_t(size < 40 ? size : 40));
          s.split(",;");
          s.replaceAll("a", "aa");
          s.rfind("ab");
          break;
        }
      }
    }
  } catch (const xt::IOException&) {
    // An unterminated string at the end is reported, not a crash.
  }
  return 0;
}
