#pragma once
// Reading ".xtfx" effect files: a tokenizer and a recursive-descent parser that turn the
// text into an Effect. Effect files are written by hand, so every syntax error is a
// ParseError naming the file and line, quoting the line and marking the token with carets.
#include <cstdint>

#include "xt/SharedPtr.h"
#include "xt/Stream.h"
#include "xt/String.h"
#include "xt/StringHashMap.h"
#include "xt/gl/Effect.h"

namespace xt {

namespace EffectTokenKind {
enum : int32_t {
  INVALID = 0,
  END_OF_STREAM,
  IDENTIFIER,
  STRING,
  INTEGER,
  FLOAT,
  LEFT_PAREN,
  RIGHT_PAREN,
  LEFT_BRACKET,
  RIGHT_BRACKET,
  LEFT_BRACE,
  RIGHT_BRACE,
  DOT,
  COMMA,
  COLON,
  SEMICOLON,
  MINUS,
  PLUS,
  STAR,
  SLASH,
  QUESTION,
  EXCLAMATION,
  TRUE_WORD,
  FALSE_WORD,
  ASSIGN,
  EQUAL,
  NOT_EQUAL,
  LESS,
  LESS_EQUAL,
  GREATER,
  GREATER_EQUAL,
  COUNT
};
}

// What messages print for a kind ("<identifier>", "{", ...); "<invalid>" outside the table.
const char* effectTokenKindName(int32_t kind);

struct EffectToken {
  int32_t kind = EffectTokenKind::INVALID;
  int32_t start = -1;   // byte offset of the first character (a string's content)
  int32_t length = -1;  // bytes
  int32_t line = -1;    // from 0
  int32_t column = -1;  // from 0
  union {
    int32_t i;  // integer tokens
    float f;    // float tokens
  } value{0};
};

class EffectLexer {
 public:
  // Starts on a NUL-terminated text (not copied) and reads the first token.
  void init(const char* source);
  // Reads the next token into `current`; at the end of the text it stays on the end token.
  void next();

  const char* text = nullptr;
  int32_t pos = 0;
  int32_t line = 0;
  int32_t column = 0;
  EffectToken current;
};

class EffectParser {
 public:
  EffectParser();

  // The effect as the file describes it, every technique still in it. Throws ParseError.
  SharedPtr<Effect> parse(const char* name, const char* text);

  // Token operations, all on the current token; each consumes what it accepts.
  bool acceptToken(int32_t kind);
  bool acceptKeyword(const char* word);
  void expectToken(int32_t kind);
  void expectKeyword(const char* word);
  String readIdentifier();
  String readString();
  int32_t readInt();
  float readFloat();
  uint8_t readBool();
  int32_t readCullMode();
  int32_t readDepthFunc();
  int32_t readBlendFunc();
  int32_t readBlendOp();

  void parseRasterizerState(Array<SharedPtr<RasterizerStateDesc>>& list);
  void parseDepthStencilState(Array<SharedPtr<DepthStencilStateDesc>>& list);
  void parseBlendState(Array<SharedPtr<BlendStateDesc>>& list);
  SharedPtr<EffectTechnique> parseTechnique();
  SharedPtr<EffectPass> parsePass();
  SharedPtr<Effect> parseEffect();

  // Throws the ParseError for a token; "{token}" in the message becomes its description.
  [[noreturn]] void raise(const EffectToken& at, const char* message) const;

  String fileName;
  EffectLexer lexer;
  // Blocks by name while one file is parsed: how a pass finds the blocks it names.
  StringHashMap<SharedPtr<RasterizerStateDesc>> rasterizerStates{16};
  StringHashMap<SharedPtr<DepthStencilStateDesc>> depthStencilStates{16};
  StringHashMap<SharedPtr<BlendStateDesc>> blendStates{16};

 private:
  // The keyword, the block's name and its "{"; answers the name.
  String openBlock(const char* keyword);
  // The keyword and its "="; false (nothing consumed) when the token is another word.
  bool acceptSetting(const char* keyword);
  // "[" index "]" "=" of a per-render-target setting; an index outside 0-7 is an error
  // that names the index only when nameTheIndex is set.
  int32_t readRenderTarget(bool nameTheIndex);
  // A finished block enters its effect's list and the name table of its kind.
  template <class Record, class Desc>
  void enterBlock(StringHashMap<SharedPtr<Record>>& map, Array<SharedPtr<Record>>& list, const String& name,
                  const Desc& desc, const char* kind);
  // A pass's reference to an earlier block of a kind, by its name.
  template <class Record>
  SharedPtr<Record> readReference(StringHashMap<SharedPtr<Record>>& map, const char* kind);
  bool isKeyword(const char* word) const;
  int32_t readTableValue(const char* const* words, int32_t count, const char* message);
  String tokenText(const EffectToken& token) const;
};

// Parses the text and selects and builds its techniques through the graphics device.
// ParseError for syntax errors and for an effect with nothing to draw with; CompileError
// for a shader that does not compile.
SharedPtr<Effect> parseEffectText(const char* fileName, const char* text);
// The same for a stream's whole text, named by the stream's name in messages.
SharedPtr<Effect> loadEffectFromStream(InStream& stream);

}  // namespace xt
