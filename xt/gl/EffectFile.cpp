/*
 * Turns the text of an effect file into an Effect. EffectLexer walks the NUL-terminated text byte
 * by byte, tracking offset, line and column, and leaves one token at a time in `current`.
 * EffectParser reads the grammar Effect, then Technique and Pass blocks and the three kinds of
 * state block, through accept, expect and read helpers that all act on that current token. A state
 * block enters a per-kind name table only once its closing brace is read, and a pass looks up its
 * references in those tables, so a block has to come before any pass that names it.
 * parseEffectText then selects and builds the techniques the device can run.
 */
#include "xt/gl/EffectFile.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "xt/Debug.h"
#include "xt/Exception.h"

namespace xt {

namespace {

// Indexed by EffectTokenKind, so the entries must stay in enum order; the "expecting token"
// messages quote these names.
const char* const kTokenKindNames[EffectTokenKind::COUNT] = {"<invalid>",
                                                             "<end-of-stream>",
                                                             "<identifier>",
                                                             "<string>",
                                                             "<integer>",
                                                             "<float>",
                                                             "(",
                                                             ")",
                                                             "[",
                                                             "]",
                                                             "{",
                                                             "}",
                                                             ".",
                                                             ",",
                                                             ":",
                                                             ";",
                                                             "-",
                                                             "+",
                                                             "*",
                                                             "/",
                                                             "?",
                                                             "!",
                                                             "true",
                                                             "false",
                                                             "=",
                                                             "==",
                                                             "!=",
                                                             "<",
                                                             "<=",
                                                             ">",
                                                             ">="};

// A symbol is matched on its literal text and yields its kind as the token's kind.
struct Symbol {
  const char* text;
  int32_t kind;
};

// Tried in this order: two-character symbols before their one-character beginnings.
// "true" and "false" are never reached because a letter always starts an identifier.
const Symbol kSymbols[] = {
    {"true", EffectTokenKind::TRUE_WORD}, {"false", EffectTokenKind::FALSE_WORD},
    {"==", EffectTokenKind::EQUAL},       {">=", EffectTokenKind::GREATER_EQUAL},
    {"<=", EffectTokenKind::LESS_EQUAL},  {"=", EffectTokenKind::ASSIGN},
    {"(", EffectTokenKind::LEFT_PAREN},   {")", EffectTokenKind::RIGHT_PAREN},
    {"<", EffectTokenKind::LESS},         {">", EffectTokenKind::GREATER},
    {"{", EffectTokenKind::LEFT_BRACE},   {"}", EffectTokenKind::RIGHT_BRACE},
    {"[", EffectTokenKind::LEFT_BRACKET}, {"]", EffectTokenKind::RIGHT_BRACKET},
    {"+", EffectTokenKind::PLUS},         {"-", EffectTokenKind::MINUS},
    {"*", EffectTokenKind::STAR},         {"/", EffectTokenKind::SLASH},
    {".", EffectTokenKind::DOT},          {",", EffectTokenKind::COMMA},
    {":", EffectTokenKind::COLON},        {";", EffectTokenKind::SEMICOLON},
    {"?", EffectTokenKind::QUESTION},     {"!", EffectTokenKind::EXCLAMATION},
};

const char* const kBoolWords[] = {"TRUE", "FALSE"};  // position 0 is TRUE: stored as 1 - position
// In each word table, the position of a word is the value stored, since readTableValue returns
// that index: CullMode = BACK stores 2.
const char* const kCullModeWords[] = {"NONE", "FRONT", "BACK"};
// DepthFunc = LESS stores 4, and GREATER_EQUAL stores 7.
const char* const kDepthFuncWords[] = {"ALWAYS", "NEVER",      "EQUAL",   "NOT_EQUAL",
                                       "LESS",   "LESS_EQUAL", "GREATER", "GREATER_EQUAL"};
// SrcBlend = INV_SRC_ALPHA stores 3.
const char* const kBlendFuncWords[] = {"ZERO",      "ONE",           "SRC_ALPHA", "INV_SRC_ALPHA",
                                       "DST_ALPHA", "INV_DST_ALPHA", "SRC_COLOR", "DST_COLOR"};
const char* const kBlendOpWords[] = {"ADD", "SUBTRACT"};

// Plain ASCII tests: the text may hold any byte, and the C classifiers are undefined for
// negative chars.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters count, so a byte of 0x80 or above starts no token and becomes an invalid
// token.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isIdentifierChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
// Answers 0 to 15 for a hex digit and -1 for anything else, which ends the hex loop in the
// tokenizer.
int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Does the text at p start with the symbol? Stops at the first difference, so it never
// reads past the end of the text.
bool startsWithSymbol(const char* p, const char* symbol) {
  for (; *symbol; ++p, ++symbol) {
    if (*p != *symbol) return false;
  }
  // Reaching the symbol's terminating NUL means every character matched.
  return true;
}

// The f32 of decimal digits with a point, as written (no sign, no exponent).
float decimalValue(const char* first, const char* last) {
  float value = 0.0f;
  // The fixed format reads digits with an optional point and no exponent, so "1.5" gives 1.5f and
  // "2." gives 2.0f.
  auto result = std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small is 0; too big is infinite, which needs a non-zero digit before the point.
    value = 0.0f;
    // "0.0000…01" with far too many zeros gives 0; "1" followed by 40 more digits and a point
    // gives INFINITY.
    for (const char* p = first; p < last && *p != '.'; ++p) {
      if (*p != '0') return INFINITY;
    }
  }
  return value;
}

}  // namespace

const char* effectTokenKindName(int32_t kind) {
  return kind >= 0 && kind < EffectTokenKind::COUNT ? kTokenKindNames[kind] : kTokenKindNames[0];
}

// ---- tokenizer ----

void EffectLexer::init(const char* source) {
  // A null text reads as empty text, so the first token is already the end token.
  text = source ? source : "";
  pos = 0;
  line = 0;
  column = 0;
  // Reads the first token up front, so the parser can test `current` before it has consumed
  // anything.
  next();
}

void EffectLexer::next() {
  EffectToken& token = current;
  const char* t = text ? text : "";
  for (;;) {
    const char c = t[pos];
    // Set again on each pass through the loop, so a token's position is that of its first byte
    // after any skipped blanks and comments.
    token.start = pos;
    token.line = line;
    token.column = column;
    // Clears the union, so tokens that are not numbers carry a value of 0.
    token.value.i = 0;

    // pos is not advanced, so every later call reports END_OF_STREAM again.
    if (c == '\0') {
      token.kind = EffectTokenKind::END_OF_STREAM;
      token.length = 0;
      return;
    }
    // A tab counts as one column; raise copies the tabs into the caret line so that the marks
    // still line up.
    if (c == ' ' || c == '\t') {
      ++column;
      ++pos;
      continue;
    }
    if (c == '\n') {
      ++line;
      column = 0;
      ++pos;
      continue;
    }
    // A carriage return moves neither line nor column, so CRLF text gets the same positions as LF
    // text.
    if (c == '\r') {
      ++pos;
      continue;
    }
    // t[pos + 1] reads no further than the terminating NUL, because c itself is not NUL.
    if (c == '/' && t[pos + 1] == '/') {
      pos += 2;
      while (t[pos] != '\0' && t[pos] != '\n') ++pos;
      // A comment on the last line without a line feed ends the text on that line.
      if (t[pos] == '\n') {
        ++pos;
        ++line;
        column = 0;
      }
      continue;
    }

    // Keywords such as Effect, TRUE or BACK come out as plain identifiers; the parser compares
    // their text.
    if (isLetter(c) || c == '_') {
      int32_t end = pos + 1;
      while (isIdentifierChar(t[end])) ++end;
      token.kind = EffectTokenKind::IDENTIFIER;
      token.length = end - pos;
      column += token.length;
      pos = end;
      return;
    }

    if (c == '"') {
      token.kind = EffectTokenKind::STRING;
      // Lines and columns are counted inside both forms of string, so that the
      // tokens after a string that spans lines are reported where they stand.
      bool isLong = t[pos + 1] == '"' && t[pos + 2] == '"';
      int32_t quotes = isLong ? 3 : 1;
      int32_t p = pos + quotes;
      column += quotes;
      // The token covers only the content between the quotes, so tokenText answers it without
      // them; escape sequences are not processed.
      token.start = p;
      for (;;) {
        char b = t[p];
        if (b == '\0') break;
        // In the long form a single or doubled quote is content: the text """a"b""" holds a"b.
        if (b == '"' && (!isLong || (t[p + 1] == '"' && t[p + 2] == '"'))) break;
        if (b == '\n') {
          ++line;
          column = 0;
        } else {
          ++column;
        }
        ++p;
      }
      token.length = p - token.start;
      // An unclosed string ends at the end of the text.
      if (t[p] != '\0') {
        p += quotes;
        column += quotes;
      }
      pos = p;
      return;
    }

    // A sign joins a number only when a digit follows it directly: "-1" is one integer, while "-
    // 1" is a MINUS token and then 1.
    if (isDigit(c) || ((c == '+' || c == '-') && isDigit(t[pos + 1]))) {
      int32_t p = pos;
      bool negative = false;
      if (c == '+' || c == '-') {
        negative = c == '-';
        ++p;
      }
      // Magnitudes wrap in 32 bits, as the written numbers are 32-bit values.
      uint32_t magnitude = 0;
      // "0x" followed by no hex digit yields the integer 0; "0xFF" yields 255, and "-0x1" yields
      // 0xFFFFFFFF, which is -1.
      if (t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
        p += 2;
        for (int d; (d = hexDigit(t[p])) >= 0; ++p) magnitude = magnitude * 16u + uint32_t(d);
        token.kind = EffectTokenKind::INTEGER;
        // Negation is done in unsigned arithmetic, so "-2147483648" gives INT32_MIN and
        // "4294967295" gives -1.
        token.value.i = int32_t(negative ? 0u - magnitude : magnitude);
      } else {
        // Marks the first digit after any sign, so decimalValue sees unsigned text.
        int32_t digits = p;
        for (; isDigit(t[p]); ++p) magnitude = magnitude * 10u + uint32_t(t[p] - '0');
        // A point after decimal digits makes a float. ".5" starts with a DOT token instead, and
        // "0x1.5" is a hex integer followed by a DOT.
        if (t[p] == '.') {
          ++p;
          while (isDigit(t[p])) ++p;
          float value = decimalValue(t + digits, t + p);
          token.kind = EffectTokenKind::FLOAT;
          // The sign is applied after conversion, so "-0.0" gives negative zero.
          token.value.f = negative ? -value : value;
        } else {
          token.kind = EffectTokenKind::INTEGER;
          token.value.i = int32_t(negative ? 0u - magnitude : magnitude);
        }
      }
      // The length counts the sign, so the caret marks "-3" whole.
      token.length = p - pos;
      column += token.length;
      pos = p;
      return;
    }

    for (const Symbol& symbol : kSymbols) {
      if (!startsWithSymbol(t + pos, symbol.text)) continue;
      token.kind = symbol.kind;
      token.length = int32_t(std::strlen(symbol.text));
      column += token.length;
      pos += token.length;
      return;
    }

    // A byte that starts no token becomes an invalid token of its own. The parser
    // accepts no such token, so the parse ends with an error at it.
    debugPrintf("Invalid token at %d:%d\n", int(line), int(column));
    // With a length of 1, the caret in the error marks just that byte.
    token.kind = EffectTokenKind::INVALID;
    token.length = 1;
    ++column;
    ++pos;
    return;
  }
}

// ---- parser ----

EffectParser::EffectParser() = default;

// Answers empty for the end token, an invalid position or zero length, and for a string token only
// the text between its quotes.
String EffectParser::tokenText(const EffectToken& token) const {
  if (!lexer.text || token.start < 0 || token.length <= 0) return String();
  return String(lexer.text + token.start, token.length);
}

void EffectParser::raise(const EffectToken& at, const char* message) const {
  const char* text = lexer.text ? lexer.text : "";

  // The quoted line: line `at.line` of the text, without its line break.
  const char* lineStart = text;
  int32_t lineNumber = 0;
  // Counts line feeds up to the token's line; if the text holds fewer lines, lineNumber falls
  // short and the quoted line stays empty.
  while (lineNumber < at.line && *lineStart) {
    if (*lineStart == '\n') ++lineNumber;
    ++lineStart;
  }
  String sourceLine;
  if (at.line >= 0 && lineNumber == at.line) {
    const char* lineEnd = lineStart;
    while (*lineEnd && *lineEnd != '\n') ++lineEnd;
    int32_t length = int32_t(lineEnd - lineStart);
    // Drops a CR before the LF so the quote ends cleanly on CRLF text.
    if (length > 0 && lineStart[length - 1] == '\r') --length;
    sourceLine = String(lineStart, length);
  }

  // The caret line keeps the tabs before the token so the carets line up under it.
  Array<char> caret;
  const int32_t width = sourceLine.length();
  // Capped at the quoted line's width, so a token past the line's end or spanning lines gets no
  // carets beyond it. For the line "\tFoo = 3;" with "3" at column 7, the caret line is a tab, 6
  // spaces and "^".
  for (int32_t i = 0; i < at.column && caret.count() < width; ++i) caret.append(sourceLine[i] == '\t' ? '\t' : ' ');
  for (int32_t i = 0; i < at.length && caret.count() < width; ++i) caret.append('^');
  String caretLine(caret.data(), caret.count());

  // The end token's text is empty, so it reads as ''.
  String described = at.kind == EffectTokenKind::IDENTIFIER
                         ? String::formatted("identifier '%s'", tokenText(at).c_str())
                         : String::formatted("'%s'", tokenText(at).c_str());
  String what(message);
  what.replace("{token}", described.c_str());

  // Lines are counted from 0 internally and printed from 1.
  throw ParseError(String::formatted("Parse error in %s:%d: %s\n> %s\n> %s\n", fileName.c_str(), int(at.line + 1),
                                     what.c_str(), sourceLine.c_str(), caretLine.c_str()));
}

// Keywords compare as whole words.
bool EffectParser::isKeyword(const char* word) const {
  // Case-sensitive and whole-word: "Pass" matches neither "pass" nor "Passes".
  const EffectToken& token = lexer.current;
  if (token.kind != EffectTokenKind::IDENTIFIER) return false;
  size_t length = std::strlen(word);
  return size_t(token.length) == length && std::memcmp(lexer.text + token.start, word, length) == 0;
}

bool EffectParser::acceptToken(int32_t kind) {
  if (lexer.current.kind != kind) return false;
  lexer.next();
  return true;
}

bool EffectParser::acceptKeyword(const char* word) {
  if (!isKeyword(word)) return false;
  lexer.next();
  return true;
}

// For example, "expecting token '{', got identifier 'x'" when a block name is followed by x.
void EffectParser::expectToken(int32_t kind) {
  if (acceptToken(kind)) return;
  raise(lexer.current, String::formatted("expecting token '%s', got {token}", effectTokenKindName(kind)).c_str());
}

void EffectParser::expectKeyword(const char* word) {
  if (acceptKeyword(word)) return;
  raise(lexer.current, String::formatted("expecting identifier %s, got {token}", word).c_str());
}

// Every read helper checks the current token's kind, raises at it on a mismatch, and otherwise
// consumes it and returns its text or value.
String EffectParser::readIdentifier() {
  if (lexer.current.kind != EffectTokenKind::IDENTIFIER) raise(lexer.current, "expecting identifier, got {token}");
  String name = tokenText(lexer.current);
  lexer.next();
  return name;
}

String EffectParser::readString() {
  if (lexer.current.kind != EffectTokenKind::STRING) raise(lexer.current, "expecting string literal, got {token}");
  String value = tokenText(lexer.current);
  lexer.next();
  return value;
}

// Only INTEGER tokens are taken, so "1.0" is rejected where an integer is expected.
int32_t EffectParser::readInt() {
  if (lexer.current.kind != EffectTokenKind::INTEGER) raise(lexer.current, "expecting integer literal, got {token}");
  int32_t value = lexer.current.value.i;
  lexer.next();
  return value;
}

// Only FLOAT tokens are taken, so a setting such as DepthBias must be written 0.0, not 0.
float EffectParser::readFloat() {
  if (lexer.current.kind != EffectTokenKind::FLOAT) raise(lexer.current, "expecting float literal, got {token}");
  float value = lexer.current.value.f;
  lexer.next();
  return value;
}

// Tries the words in table order and answers the index of the first one that matches, consuming
// it.
int32_t EffectParser::readTableValue(const char* const* words, int32_t count, const char* message) {
  for (int32_t i = 0; i < count; ++i) {
    if (acceptKeyword(words[i])) return i;
  }
  // raise never returns, so the function leaves this path only by throwing.
  raise(lexer.current, message);
}

uint8_t EffectParser::readBool() {
  return readTableValue(kBoolWords, 2, "expecting boolean value, got {token}") == 0 ? 1 : 0;
}

int32_t EffectParser::readCullMode() { return readTableValue(kCullModeWords, 3, "expecting a cull mode, got {token}"); }

int32_t EffectParser::readDepthFunc() {
  return readTableValue(kDepthFuncWords, 8, "expecting depth function, got {token}");
}

int32_t EffectParser::readBlendFunc() {
  return readTableValue(kBlendFuncWords, 8, "expecting blend function, got {token}");
}

int32_t EffectParser::readBlendOp() { return readTableValue(kBlendOpWords, 2, "expecting blend op, got {token}"); }

String EffectParser::openBlock(const char* keyword) {
  expectKeyword(keyword);
  String name = readIdentifier();
  expectToken(EffectTokenKind::LEFT_BRACE);
  return name;
}

bool EffectParser::acceptSetting(const char* keyword) {
  if (!acceptKeyword(keyword)) return false;
  expectToken(EffectTokenKind::ASSIGN);
  return true;
}

int32_t EffectParser::readRenderTarget(bool nameTheIndex) {
  expectToken(EffectTokenKind::LEFT_BRACKET);
  int32_t index = readInt();
  // The unsigned cast turns negative indices into huge values, so one comparison rejects both -1,
  // which becomes 0xFFFFFFFF, and any index that is too large.
  if (uint32_t(index) >= uint32_t(kMaxRenderTargets)) {
    // Raised at the token after the index, since readInt has already consumed the index.
    raise(lexer.current, nameTheIndex ? String::formatted("invalid render target index %d", int(index)).c_str()
                                      : "invalid render target index");
  }
  expectToken(EffectTokenKind::RIGHT_BRACKET);
  expectToken(EffectTokenKind::ASSIGN);
  return index;
}

// Each kind has its own table, so a rasterizer block and a blend block can share a name.
template <class Record, class Desc>
void EffectParser::enterBlock(StringHashMap<SharedPtr<Record>>& map, Array<SharedPtr<Record>>& list, const String& name,
                              const Desc& desc, const char* kind) {
  // Raised at the token after the block's closing brace.
  if (map.find(name.c_str())) raise(lexer.current, String::formatted("duplicate %s: %s", kind, name.c_str()).c_str());
  // The list and the table hold the same record, so every pass naming the block shares it with the
  // effect's list.
  SharedPtr<Record> record(new Record(name, desc));
  list.append(record);
  map.insert(name.c_str(), record);
}

template <class Record>
SharedPtr<Record> EffectParser::readReference(StringHashMap<SharedPtr<Record>>& map, const char* kind) {
  String block = readIdentifier();
  SharedPtr<Record>* found = map.find(block.c_str());
  // Raised at the token after the name: only blocks earlier in the file are known.
  if (!found) raise(lexer.current, String::formatted("unknown referenced %s: %s", kind, block.c_str()).c_str());
  // The pass gets a shared reference to the record itself, not a copy.
  return *found;
}

// Settings may come in any order and may repeat, with the last one winning; settings not given
// keep RasterizerState's defaults.
void EffectParser::parseRasterizerState(Array<SharedPtr<RasterizerStateDesc>>& list) {
  String name = openBlock("RasterizerState");
  RasterizerState desc;
  // Text that ends inside the block reaches the else branch and raises at the end token.
  while (!acceptToken(EffectTokenKind::RIGHT_BRACE)) {
    if (acceptSetting("ScissorEnable")) {
      desc.ScissorEnable = readBool();
    } else if (acceptSetting("CullMode")) {
      desc.CullMode = readCullMode();
    } else if (acceptSetting("MultisampleEnable")) {
      desc.MultisampleEnable = readBool();
    } else if (acceptSetting("DepthBias")) {
      desc.DepthBias = readFloat();
    } else if (acceptSetting("SlopeScaledDepthBias")) {
      desc.SlopeScaledDepthBias = readFloat();
    } else {
      raise(lexer.current, "expecting a rasterizer state parameter, got {token}");
    }
  }
  enterBlock(rasterizerStates, list, name, desc, "rasterizer state");
}

void EffectParser::parseDepthStencilState(Array<SharedPtr<DepthStencilStateDesc>>& list) {
  String name = openBlock("DepthStencilState");
  DepthStencilState desc;
  while (!acceptToken(EffectTokenKind::RIGHT_BRACE)) {
    if (acceptSetting("DepthEnable")) {
      desc.DepthEnable = readBool();
    } else if (acceptSetting("DepthWriteMask")) {
      desc.DepthWriteMask = readBool();
    } else if (acceptSetting("DepthFunc")) {
      desc.DepthFunc = readDepthFunc();
    } else {
      raise(lexer.current, "expecting a depth/stencil state parameter, got {token}");
    }
  }
  enterBlock(depthStencilStates, list, name, desc, "depth/stencil state");
}

void EffectParser::parseBlendState(Array<SharedPtr<BlendStateDesc>>& list) {
  String name = openBlock("BlendState");
  BlendState desc;
  while (!acceptToken(EffectTokenKind::RIGHT_BRACE)) {
    // Uses acceptKeyword here rather than acceptSetting, because the "[index]" comes before the
    // "=".
    if (acceptKeyword("BlendEnable")) {
      int32_t index = readRenderTarget(true);
      desc.BlendEnable[index] = readBool();
    } else if (acceptKeyword("WriteMask")) {
      int32_t index = readRenderTarget(false);
      // Keeps only the low 8 bits: 0x10F stores 0x0F.
      desc.WriteMask[index] = uint8_t(readInt() & 0xFF);
    } else if (acceptSetting("SrcBlend")) {
      desc.SrcBlend = readBlendFunc();
    } else if (acceptSetting("DstBlend")) {
      desc.DstBlend = readBlendFunc();
    } else if (acceptSetting("SrcBlendAlpha")) {
      desc.SrcBlendAlpha = readBlendFunc();
    } else if (acceptSetting("DstBlendAlpha")) {
      desc.DstBlendAlpha = readBlendFunc();
    } else if (acceptSetting("BlendOp")) {
      desc.BlendOp = readBlendOp();
    } else if (acceptSetting("BlendOpAlpha")) {
      desc.BlendOpAlpha = readBlendOp();
    } else {
      raise(lexer.current, "expecting a blend state parameter, got {token}");
    }
  }
  enterBlock(blendStates, list, name, desc, "blend state");
}

SharedPtr<EffectPass> EffectParser::parsePass() {
  String name = openBlock("Pass");
  String source;
  int32_t sourceLine = -1;
  SharedPtr<RasterizerStateDesc> rasterizer;
  SharedPtr<DepthStencilStateDesc> depthStencil;
  SharedPtr<BlendStateDesc> blend;
  for (;;) {
    if (acceptSetting("Source")) {
      // The string token is kept so that a second Source is reported at its own string.
      EffectToken at = lexer.current;
      String text = readString();
      if (!source.empty()) raise(at, "multiple source texts defined for pass");
      source = text;
      sourceLine = at.line;
    } else if (acceptSetting("RasterizerState")) {
      // A repeated reference replaces the earlier one.
      rasterizer = readReference(rasterizerStates, "rasterizer state");
    } else if (acceptSetting("DepthStencilState")) {
      depthStencil = readReference(depthStencilStates, "depth/stencil state");
    } else if (acceptSetting("BlendState")) {
      blend = readReference(blendStates, "blend state");
    } else if (acceptToken(EffectTokenKind::RIGHT_BRACE)) {
      // Raised at the token after the pass's closing brace.
      if (source.empty()) {
        raise(lexer.current,
              String::formatted("no shader source specified for render pass '%s'", name.c_str()).c_str());
      }
      return SharedPtr<EffectPass>(new EffectPass(name, fileName, sourceLine, source, rasterizer, depthStencil, blend));
    } else {
      raise(lexer.current, "invalid token inside Pass: {token}");
    }
  }
}

SharedPtr<EffectTechnique> EffectParser::parseTechnique() {
  String name = openBlock("Technique");
  Array<SharedPtr<EffectPass>> passes;
  while (isKeyword("Pass")) passes.append(parsePass());
  // A technique with no pass parses without error; selectTechniques decides what happens to it.
  if (!acceptToken(EffectTokenKind::RIGHT_BRACE)) raise(lexer.current, "unexpected token inside Technique: {token}");
  return SharedPtr<EffectTechnique>(new EffectTechnique(name, passes));
}

// State blocks and techniques may be interleaved in any order; each list keeps file order.
SharedPtr<Effect> EffectParser::parseEffect() {
  String name = openBlock("Effect");
  Array<SharedPtr<EffectTechnique>> techniques;
  Array<SharedPtr<RasterizerStateDesc>> rasterizers;
  Array<SharedPtr<DepthStencilStateDesc>> depthStencils;
  Array<SharedPtr<BlendStateDesc>> blends;
  for (;;) {
    // Only tested here, not consumed, because each block parser consumes its keyword through
    // openBlock.
    if (isKeyword("Technique")) {
      techniques.append(parseTechnique());
    } else if (isKeyword("RasterizerState")) {
      parseRasterizerState(rasterizers);
    } else if (isKeyword("DepthStencilState")) {
      parseDepthStencilState(depthStencils);
    } else if (isKeyword("BlendState")) {
      parseBlendState(blends);
    } else if (lexer.current.kind == EffectTokenKind::RIGHT_BRACE) {
      // Nothing after the effect's closing brace is read.
      return SharedPtr<Effect>(new Effect(name, techniques, rasterizers, depthStencils, blends));
    } else {
      // Text that ends inside the effect ends up here, with the error marked at the end token.
      raise(lexer.current, "unexpected token inside Effect: {token}");
    }
  }
}

SharedPtr<Effect> EffectParser::parse(const char* name, const char* text) {
  fileName = name;
  lexer.init(text);
  // Only checked here; parseEffect consumes the keyword through openBlock.
  if (!isKeyword("Effect")) raise(lexer.current, "expecting 'Effect', got {token}");
  return parseEffect();
}

SharedPtr<Effect> parseEffectText(const char* fileName, const char* text) {
  // A fresh parser for each text, so the block name tables start empty.
  EffectParser parser;
  SharedPtr<Effect> effect = parser.parse(fileName, text);
  // parse keeps every technique; selecting and building through the device happen only after the
  // whole text has parsed.
  effect->selectTechniques();
  return effect;
}

SharedPtr<Effect> loadEffectFromStream(InStream& stream) {
  // The lexer points into this text without copying it, so it must stay alive until parsing ends,
  // which it does because it lives until parseEffectText returns.
  String text = stream.readAllText();
  return parseEffectText(stream.name().c_str(), text.c_str());
}

}  // namespace xt
