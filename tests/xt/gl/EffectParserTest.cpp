// The effect file tokenizer and parser on their own: no GL is touched until techniques
// are built, so these run without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "xt/Exception.h"
#include "xt/gl/EffectFile.h"

namespace {

using xt::EffectParser;
namespace Tok = xt::EffectTokenKind;

// Runs the parser alone on a text under a fixed file name. It builds no programs, so these tests
// need no GL device.
xt::SharedPtr<xt::Effect> parse(const char* text) { return EffectParser().parse("fx/test.xtfx", text); }

// The ParseError text, or "no error".
std::string parseError(const char* text) {
  // Only ParseError is caught here; any other exception type propagates out of the test.
  try {
    parse(text);
  } catch (const xt::ParseError& e) {
    return e.message.c_str();
  }
  return "no error";
}

// Collects every token the lexer yields after init, up to but not including END_OF_STREAM. An
// empty text gives an empty vector.
std::vector<xt::EffectToken> tokenize(const char* text) {
  xt::EffectLexer lexer;
  lexer.init(text);
  std::vector<xt::EffectToken> tokens;
  while (lexer.current.kind != Tok::END_OF_STREAM) {
    tokens.push_back(lexer.current);
    lexer.next();
  }
  return tokens;
}

TEST(EffectParser, EmptyEffectLeadingCommentAndTheLowerCaseWord) {
  xt::SharedPtr<xt::Effect> e = parse("Effect E {}");
  EXPECT_STREQ(e->name.c_str(), "E");
  EXPECT_EQ(e->techniques.count(), 0);
  EXPECT_EQ(e->rasterizerStates.count(), 0);
  EXPECT_EQ(e->depthStencilStates.count(), 0);
  EXPECT_EQ(e->blendStates.count(), 0);
  // With no technique built, no program provides a uniform list, so uniforms stays null.
  EXPECT_EQ(e->uniforms, nullptr);

  // A comment before the Effect keyword is skipped like white space.
  EXPECT_EQ(parse("// the menu's effect\nEffect Menu {}\n")->name, "Menu");
  // Nothing after the closing brace is read.
  EXPECT_EQ(parse("Effect E {} trailing # junk")->techniques.count(), 0);

  // The last line has no line feed and is still quoted.
  EXPECT_EQ(parseError("effect E {}"),
            "Parse error in fx/test.xtfx:1: expecting 'Effect', got identifier 'effect'\n"
            "> effect E {}\n"
            "> ^^^^^^\n");
}

TEST(EffectLexer, NumbersSymbolsAndStrings) {
  struct Case {
    const char* text;
    std::vector<int32_t> kinds;
    double value;    // of the first token
    int32_t length;  // of the first token
  };
  // A sign joined to the digits is part of the number and counts in its length ('-2' is 2 long),
  // but a sign followed by a space is a MINUS token of its own. Literals past the 32-bit range
  // keep their low 32 bits, so 0xFFFFFFFF reads as -1 and 2147483648 as -2147483648.
  const Case cases[] = {
      {"-2", {Tok::INTEGER}, -2, 2},
      {"+0x10", {Tok::INTEGER}, 16, 5},
      {"-0.5", {Tok::FLOAT}, -0.5, 4},
      {"3.", {Tok::FLOAT}, 3.0, 2},
      {"- 2", {Tok::MINUS, Tok::INTEGER}, 0, 1},
      {"0XfF", {Tok::INTEGER}, 255, 4},
      {"0xFFFFFFFF", {Tok::INTEGER}, -1, 10},
      {"2147483648", {Tok::INTEGER}, -2147483648.0, 10},
      {"12.25.5", {Tok::FLOAT, Tok::DOT, Tok::INTEGER}, 12.25, 5},
      {"!= == <= >= < > =",
       {Tok::EXCLAMATION, Tok::ASSIGN, Tok::EQUAL, Tok::LESS_EQUAL, Tok::GREATER_EQUAL, Tok::LESS, Tok::GREATER,
        Tok::ASSIGN},
       0,
       1},
      {"true _x9", {Tok::IDENTIFIER, Tok::IDENTIFIER}, 0, 4},
      {"\"\" \"a b\"", {Tok::STRING, Tok::STRING}, 0, 0},
      {"\"unclosed", {Tok::STRING}, 0, 8},
      {"a // rest\r\nb", {Tok::IDENTIFIER, Tok::IDENTIFIER}, 0, 1},
      {"#", {Tok::INVALID}, 0, 1},
  };
  // A float stops at its second dot ('12.25.5' gives 12.25, DOT, 5). '!=' is EXCLAMATION then
  // ASSIGN, while '==' is a single EQUAL, and 'true' is a plain identifier. String lengths leave
  // the quotes out: an empty string is 0 long, and an unclosed string runs to the end of the text
  // with length 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The lexer prints to stdout only for an invalid token, so the captured log must be empty in
    // every other case.
    testing::internal::CaptureStdout();
    std::vector<xt::EffectToken> tokens = tokenize(c.text);
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(tokens.size(), c.kinds.size());
    for (size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i].kind, c.kinds[i]) << i;
    EXPECT_EQ(tokens[0].length, c.length);
    // Values are checked only when the first token is a number. For rows starting with a symbol,
    // identifier or string, the value column is unused.
    if (tokens[0].kind == Tok::INTEGER) {
      EXPECT_EQ(tokens[0].value.i, int32_t(c.value));
    }
    if (tokens[0].kind == Tok::FLOAT) {
      EXPECT_EQ(tokens[0].value.f, float(c.value));
    }
    // '#' starts no token: it yields INVALID and prints the one log line expected here.
    EXPECT_EQ(log, tokens[0].kind == Tok::INVALID ? "Invalid token at 0:0\n" : "");
  }
}

TEST(EffectParser, ErrorTexts) {
  // Each text holds one fault; the first line of the error names its line and message.
  const char* const pass = "Technique GLES2 { Pass P { Source = \"s\" } }";
  struct Case {
    std::string text;
    std::string firstLine;
  };
  // Float fields refuse an integer literal and integer fields refuse a float. Keywords are matched
  // whole and by case, so 'true', 'T' and 'LESSER' are all refused.
  const Case cases[] = {
      {"Effect E {\n RasterizerState R { SlopeScaledDepthBias = 1 }\n}", "2: expecting float literal, got '1'"},
      {"Effect E { RasterizerState R { DepthBias = 0.5 CullMode = BOTH } }",
       "1: expecting a cull mode, got identifier 'BOTH'"},
      {"Effect E { RasterizerState R { ScissorEnable = true } }", "1: expecting boolean value, got identifier 'true'"},
      // Keywords are whole words: a beginning of one is not taken for it.
      {"Effect E { RasterizerState R { ScissorEnable = T } }", "1: expecting boolean value, got identifier 'T'"},
      {"Effect E { RasterizerState R { Scissor = TRUE } }",
       "1: expecting a rasterizer state parameter, got identifier 'Scissor'"},
      {"Effect E { DepthStencilState D { DepthFunc = LESSER } }",
       "1: expecting depth function, got identifier 'LESSER'"},
      {"Effect E { DepthStencilState D { DepthEnable = FALSE; } }",
       "1: expecting a depth/stencil state parameter, got ';'"},
      {"Effect E { BlendState B { BlendEnable[8] = TRUE } }", "1: invalid render target index 8"},
      {"Effect E { BlendState B { BlendEnable[-1] = TRUE } }", "1: invalid render target index -1"},
      {"Effect E { BlendState B { WriteMask[9] = 15 } }", "1: invalid render target index"},
      {"Effect E { BlendState B { WriteMask[0] = 1.5 } }", "1: expecting integer literal, got '1.5'"},
      {"Effect E { BlendState B { SrcBlend = INV_SRC_COLOR } }",
       "1: expecting blend function, got identifier 'INV_SRC_COLOR'"},
      {"Effect E { BlendState B { BlendOp = MAX } }", "1: expecting blend op, got identifier 'MAX'"},
      {"Effect E { BlendState B { BlendEnable 0 } }", "1: expecting token '[', got '0'"},
      {"Effect E {\nBlendState B {}\nBlendState B {}\n}", "4: duplicate blend state: B"},
      {"Effect E { RasterizerState S {} RasterizerState S {} }", "1: duplicate rasterizer state: S"},
      {"Effect E { DepthStencilState S {} DepthStencilState S {} }", "1: duplicate depth/stencil state: S"},
      {"Effect E { Technique GLES2 { Pass P { Source = \"s\" BlendState = B } } BlendState B {} }",
       "1: unknown referenced blend state: B"},
      {"Effect E { Technique T { Pass P { Source = \"s\" RasterizerState = R } } }",
       "1: unknown referenced rasterizer state: R"},
      {"Effect E { Technique T { Pass P { Source = \"s\" DepthStencilState = D } } }",
       "1: unknown referenced depth/stencil state: D"},
      {"Effect E { Technique T { Pass P {\nSource = \"a\"\nSource = \"b\" } } }",
       "3: multiple source texts defined for pass"},
      {"Effect E { Technique T { Pass P { Source = \"\" } } }", "1: no shader source specified for render pass 'P'"},
      {"Effect E { Technique T { Pass P { Source = 5 } } }", "1: expecting string literal, got '5'"},
      {"Effect E { Technique T { Pass P { Source = \"s\" Shader = \"s\" } } }",
       "1: invalid token inside Pass: identifier 'Shader'"},
      {"Effect E { Technique T { Pass P { Source = \"s\" } pass Q {} } }",
       "1: unexpected token inside Technique: identifier 'pass'"},
      {"Effect E { Technique { } }", "1: expecting identifier, got '{'"},
      {"Effect E { Pass P {} }", "1: unexpected token inside Effect: identifier 'Pass'"},
      {"Effect E { \"text\" }", "1: unexpected token inside Effect: 'text'"},
      {std::string("Effect E {\n") + pass, "2: unexpected token inside Effect: ''"},
      {"Effect E [ }", "1: expecting token '{', got '['"},
      // A byte that starts no token ends the parse at once.
      {"Effect E { @@@@ }", "1: unexpected token inside Effect: '@'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::internal::CaptureStdout();
    // The '@' case makes the lexer print, so output is captured and dropped.
    std::string error = parseError(c.text.c_str());
    testing::internal::GetCapturedStdout();
    // Only the first line of the message is compared here; the quoted line and caret row are
    // checked in the next test.
    std::string expected = "Parse error in fx/test.xtfx:" + c.firstLine + "\n";
    EXPECT_EQ(error.substr(0, error.find('\n') + 1), expected);
  }

  // Block names are separate per kind.
  xt::SharedPtr<xt::Effect> e = parse("Effect E { RasterizerState S {} BlendState S {} DepthStencilState S {} }");
  EXPECT_EQ(e->rasterizerStates.count() + e->blendStates.count() + e->depthStencilStates.count(), 3);
}

TEST(EffectParser, CaretLinesAndLineNumbers) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The quoted line stops before a carriage return or line feed. In the caret row, tabs before the
  // token are copied and every other character becomes a space, then one ^ is written per
  // character of the token. An empty token at the end gets no caret.
  const Case cases[] = {
      // The caret keeps the tab so it stands under the token however tabs are shown.
      {"Effect E {\nBlendState\n\tBS X\n}\n",
       "Parse error in fx/test.xtfx:3: expecting token '{', got identifier 'X'\n> \tBS X\n> \t   ^\n"},
      // Lines after a long string spanning lines, and after a plain one, are counted.
      {"Effect E { Technique T { Pass P { Source = \"\"\"\nline 1\nline 2\"\"\" Bad\n} } }",
       "Parse error in fx/test.xtfx:3: invalid token inside Pass: identifier 'Bad'\n"
       "> line 2\"\"\" Bad\n>           ^^^\n"},
      {"Effect E { Technique T { Pass P { Source = \"a\nb\" Bad } } }",
       "Parse error in fx/test.xtfx:2: invalid token inside Pass: identifier 'Bad'\n> b\" Bad } } }\n>    ^^^\n"},
      // A carriage return is not part of the quoted line.
      {"Effect E {\r\n  Oops\r\n}\r\n",
       "Parse error in fx/test.xtfx:2: unexpected token inside Effect: identifier 'Oops'\n>   Oops\n>   ^^^^\n"},
      // At the end of a text that ends with a line feed the quoted line is empty.
      {"Effect E {\n", "Parse error in fx/test.xtfx:2: unexpected token inside Effect: ''\n> \n> \n"},
  };
  // Here the whole message, all three lines, must match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseError(c.text), c.error);
  }
}

TEST(EffectParser, BlockDefaults) {
  xt::SharedPtr<xt::Effect> e = parse("Effect E { RasterizerState R {} DepthStencilState D {} BlendState B {} }");
  const xt::RasterizerState& r = e->rasterizerStates[0]->desc;
  EXPECT_EQ(r.ScissorEnable, 0);
  EXPECT_EQ(r.CullMode, xt::CullMode::BACK);
  EXPECT_EQ(r.MultisampleEnable, 1);
  EXPECT_EQ(r.DepthBias, 0.0f);
  EXPECT_EQ(r.SlopeScaledDepthBias, 0.0f);
  const xt::DepthStencilState& d = e->depthStencilStates[0]->desc;
  EXPECT_EQ(d.DepthEnable, 1);
  EXPECT_EQ(d.DepthWriteMask, 1);
  EXPECT_EQ(d.DepthFunc, xt::DepthFunc::LESS_EQUAL);
  const xt::BlendState& b = e->blendStates[0]->desc;
  // Only render target 0 starts with blending enabled and all four mask bits set (15). Targets 1
  // and up start at 0 for both.
  for (int i = 0; i < xt::kMaxRenderTargets; ++i) {
    EXPECT_EQ(b.BlendEnable[i], i == 0 ? 1 : 0) << i;
    EXPECT_EQ(b.WriteMask[i], i == 0 ? 15 : 0) << i;
  }
  EXPECT_EQ(b.SrcBlend, xt::BlendFactor::ONE);
  EXPECT_EQ(b.DstBlend, xt::BlendFactor::ONE);
  EXPECT_EQ(b.SrcBlendAlpha, xt::BlendFactor::ONE);
  EXPECT_EQ(b.DstBlendAlpha, xt::BlendFactor::ONE);
  EXPECT_EQ(b.BlendOp, xt::BlendOp::ADD);
  EXPECT_EQ(b.BlendOpAlpha, xt::BlendOp::ADD);
}

TEST(EffectParser, EveryParameterIsStoredAndLaterOnesWin) {
  xt::SharedPtr<xt::Effect> e = parse(R"(Effect E {
        RasterizerState R { ScissorEnable = TRUE CullMode = NONE CullMode = FRONT MultisampleEnable = FALSE
                            DepthBias = -1.5 SlopeScaledDepthBias = 2. }
        DepthStencilState D { DepthEnable = FALSE DepthWriteMask = FALSE DepthFunc = GREATER_EQUAL }
        BlendState B { BlendEnable[0] = FALSE BlendEnable[7] = TRUE WriteMask[0] = 0x1F3 WriteMask[3] = 5
                       SrcBlend = SRC_ALPHA DstBlend = INV_SRC_ALPHA SrcBlendAlpha = DST_COLOR
                       DstBlendAlpha = ZERO BlendOp = SUBTRACT BlendOpAlpha = SUBTRACT BlendOpAlpha = ADD }
    })");
  const xt::RasterizerState& r = e->rasterizerStates[0]->desc;
  EXPECT_EQ(r.ScissorEnable, 1);
  // CullMode is given twice, NONE then FRONT, and the later value is kept, just as BlendOpAlpha's
  // final ADD replaces SUBTRACT.
  EXPECT_EQ(r.CullMode, xt::CullMode::FRONT);
  EXPECT_EQ(r.MultisampleEnable, 0);
  EXPECT_EQ(r.DepthBias, -1.5f);
  // '2.' is lexed as a float, so the float field accepts it.
  EXPECT_EQ(r.SlopeScaledDepthBias, 2.0f);
  const xt::DepthStencilState& d = e->depthStencilStates[0]->desc;
  EXPECT_EQ(d.DepthEnable, 0);
  EXPECT_EQ(d.DepthWriteMask, 0);
  EXPECT_EQ(d.DepthFunc, xt::DepthFunc::GREATER_EQUAL);
  const xt::BlendState& b = e->blendStates[0]->desc;
  EXPECT_EQ(b.BlendEnable[0], 0);
  EXPECT_EQ(b.BlendEnable[7], 1);
  EXPECT_EQ(b.WriteMask[0], 0xF3);  // the low 8 bits
  EXPECT_EQ(b.WriteMask[3], 5);
  EXPECT_EQ(b.SrcBlend, xt::BlendFactor::SRC_ALPHA);
  EXPECT_EQ(b.DstBlend, xt::BlendFactor::INV_SRC_ALPHA);
  EXPECT_EQ(b.SrcBlendAlpha, xt::BlendFactor::DST_COLOR);
  EXPECT_EQ(b.DstBlendAlpha, xt::BlendFactor::ZERO);
  EXPECT_EQ(b.BlendOp, xt::BlendOp::SUBTRACT);
  EXPECT_EQ(b.BlendOpAlpha, xt::BlendOp::ADD);
}

TEST(EffectParser, TechniquesPassesAndTheirReferences) {
  xt::SharedPtr<xt::Effect> e = parse(R"(Effect Sky {
    BlendState Add { SrcBlend = ONE }
    BlendState Mul { SrcBlend = DST_COLOR }
    DepthStencilState NoWrite { DepthWriteMask = FALSE }
    Technique D3D10 { Pass P { Source = "hlsl" } }
    Technique GLES2 {
        Pass First { BlendState = Add Source = "
text" BlendState = Mul }
        Pass Second {
            DepthStencilState = NoWrite
            Source = """glsl"""
            BlendState = Mul
        }
    }
    Technique gles2 {}
})");
  // Unlike parseEffectText, the parser alone keeps every technique. The lower-case gles2 is kept
  // with kind OTHER.
  ASSERT_EQ(e->techniques.count(), 3);
  EXPECT_EQ(e->techniques[0]->kind, xt::EffectTechniqueKind::D3D10);
  EXPECT_EQ(e->techniques[1]->kind, xt::EffectTechniqueKind::GLES2);
  EXPECT_EQ(e->techniques[2]->kind, xt::EffectTechniqueKind::OTHER);
  // findTechnique matches names exactly: 'gles2' finds the third technique, not the GLES2 one.
  EXPECT_EQ(e->findTechnique("gles2"), e->techniques[2].get());
  EXPECT_EQ(e->findTechnique("Missing"), nullptr);

  xt::EffectTechnique& t = *e->techniques[1];
  ASSERT_EQ(t.passes.count(), 2);
  const xt::EffectPass& first = *t.passes[0];
  EXPECT_STREQ(first.name.c_str(), "First");
  EXPECT_STREQ(first.fileName.c_str(), "fx/test.xtfx");
  // A plain string keeps its line feed, so the text begins with one.
  EXPECT_STREQ(first.source.c_str(), "\ntext");
  EXPECT_EQ(first.sourceLine, 6);
  // The parser alone builds no program and no state objects. Only references to parsed blocks are
  // set, and a pass with no reference to a kind holds none.
  EXPECT_EQ(first.program, nullptr);
  EXPECT_FALSE(first.rasterizer);
  EXPECT_FALSE(first.depthStencil);
  // The later reference replaced the earlier one, and both passes share the record.
  EXPECT_EQ(first.blend.get(), e->blendStates[1].get());
  const xt::EffectPass& second = *t.passes[1];
  EXPECT_EQ(second.sourceLine, 10);
  // A triple-quoted string keeps only what lies between the quotes.
  EXPECT_STREQ(second.source.c_str(), "glsl");
  EXPECT_EQ(second.blend.get(), first.blend.get());
  EXPECT_EQ(second.depthStencil.get(), e->depthStencilStates[0].get());
  EXPECT_FALSE(second.blendState);
  EXPECT_EQ(t.findPass("Second"), t.passes[1].get());
  EXPECT_EQ(t.findPass("Third"), nullptr);
}

}  // namespace
