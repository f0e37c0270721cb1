/*
 * Tests the event-driven XML parser by having a handler write every callback into one string, then
 * comparing that string with the expected text for input that parses, or checking for a non-empty
 * error message for input that does not. The second test has the handler call stop() from inside a
 * start-element callback. It checks that parse still returns true, that nothing after the stop is
 * recorded and that stopped() reports it.
 */
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes what the parser tells as one line: "<a>", "text", "</a>".
struct Trace : platform::XmlHandler {
  std::string seen;
  std::string stopAt;
  // Stays null in the first test, so that test never stops the parser and records every event.
  platform::XmlParser* parser = nullptr;
  void xmlStartElement(const std::string& name, const platform::XmlAttributes& attributes) override {
    seen += "<" + name;
    // Attributes are written as k=v without quotes, so the expected strings use that form, e.g.
    // x="1" becomes " x=1".
    for (const auto& [k, v] : attributes) seen += " " + k + "=" + v;
    seen += ">";
    if (name == stopAt && parser) parser->stop();
  }
  // Text is appended as it comes, so "a&amp;b&#65;" shows up as "a&bA" once the references are
  // resolved.
  void xmlCharacters(std::string_view text) override { seen.append(text); }
  void xmlEndElement(const std::string& name) override { seen += "</" + name + ">"; }
};

struct Case {
  const char* what;
  std::string xml;
  bool ok;
  std::string seen;  // for the well-formed ones
};

TEST(Xml, ReadsEventsAndRefusesWhatIsHostile) {
  std::string deep;
  // 300 nested <a> elements, which the case below expects the parser to refuse for depth.
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  const Case cases[] = {
      {"elements, text, attributes and character references",
       "<?xml version='1.0'?><r x=\"1\"><s:Name>a&amp;b&#65;</s:Name></r>", true, "<r x=1><s:Name>a&bA</s:Name></r>"},
      {"namespaces are not processed", "<a xmlns=\"urn:x\"><b/></a>", true, "<a xmlns=urn:x><b></b></a>"},
      {"an unclosed element", "<a><b></a>", false, ""},
      {"empty input", "", false, ""},
      {"an internal entity (the start of an expansion bomb)",
       "<!DOCTYPE a [<!ENTITY e \"xxxxxxxx\"><!ENTITY f \"&e;&e;&e;&e;\">]><a>&f;</a>", false, ""},
      {"an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", false, ""},
      {"an undeclared entity", "<a>&nope;</a>", false, ""},
      {"nesting beyond the bound", deep, false, ""},
  };
  for (const Case& c : cases) {
    Trace trace;
    platform::XmlParser parser(trace);
    const bool ok = parser.parse(c.xml);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(trace.seen, c.seen) << c.what;
    } else {
      // When parsing fails, the trace is not compared; only the error message is checked.
      EXPECT_FALSE(parser.error().message.empty()) << c.what;
    }
  }
}

TEST(Xml, AHandlerCanStopTheReading) {
  Trace trace;
  platform::XmlParser parser(trace);
  trace.parser = &parser;
  trace.stopAt = "b";
  // True although "<broken" follows, because reading ends at the stop before it is reached.
  EXPECT_TRUE(parser.parse("<a><b>x</b><c/></a><broken"));
  // "x" is missing because the stop came inside the start event of <b>.
  EXPECT_EQ(trace.seen, "<a><b>");
  EXPECT_TRUE(parser.stopped());
}

}  // namespace
