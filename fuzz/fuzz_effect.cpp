// Feeds arbitrary text to the effect file tokenizer and parser. Every input must end in an
// effect or a ParseError, with every token inside the text, and never loop: a byte that
// starts no token must not stall the tokenizer.
#include <cstddef>
#include <cstdint>

#include "xt/Exception.h"
#include "xt/String.h"
#include "xt/gl/EffectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The loader hands the parser a NUL-terminated text; a NUL inside ends it early.
  xt::String text(reinterpret_cast<const char*>(data), int32_t(size));

  // The tokenizer alone, up to the end or the first byte it cannot read (each of
  // those is logged, and the parser stops at the first anyway).
  xt::EffectLexer lexer;
  lexer.init(text.c_str());
  int32_t lastPos = -1;
  for (;;) {
    const xt::EffectToken& t = lexer.current;
    if (t.start < 0 || t.length < 0 || t.start + t.length > int32_t(size) || t.line < 0 || t.column < 0) {
      __builtin_trap();
    }
    if (t.kind == xt::EffectTokenKind::END_OF_STREAM || t.kind == xt::EffectTokenKind::INVALID) break;
    if (lexer.pos <= lastPos) __builtin_trap();
    lastPos = lexer.pos;
    lexer.next();
  }

  try {
    xt::EffectParser parser;
    xt::SharedPtr<xt::Effect> effect = parser.parse("fuzz.xtfx", text.c_str());
    for (const auto& technique : effect->techniques) {
      for (const auto& pass : technique->passes) {
        if (pass->source.empty()) __builtin_trap();
      }
    }
  } catch (const xt::ParseError& error) {
    if (!error.message.startsWith("Parse error in fuzz.xtfx:")) __builtin_trap();
  }
  return 0;
}
