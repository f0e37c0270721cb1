/*
 * Runs expat over a byte buffer and passes element starts, ends and text to the handler through
 * static callbacks, which find their XmlParser in expat's user data. parse resets the per-document
 * state, installs the callbacks and feeds the buffer in pieces. A refusal (nesting too deep, an
 * entity declaration) records its own error and position, then halts expat. A handler's stop()
 * halts it through checkStop after each callback. Afterwards a refusal answers false, a stop
 * answers true, and any other failure copies expat's error.
 */
#include "platform/Xml.h"

#include <expat.h>

#include <algorithm>

namespace platform {

struct XmlParser::Callbacks {
  static XmlParser& self(void* data) { return *static_cast<XmlParser*>(data); }

  static void refuse(XmlParser& p, const char* why) {
    // Only the first refusal is recorded, so callbacks that still fire before expat halts keep the
    // first message and position.
    if (p.refused_) return;
    p.refused_ = true;
    p.error_.code = kXmlRefused;
    p.error_.message = why;
    auto* parser = static_cast<XML_Parser>(p.parser_);
    p.error_.line = static_cast<long>(XML_GetCurrentLineNumber(parser));
    p.error_.column = static_cast<long>(XML_GetCurrentColumnNumber(parser));
    XML_StopParser(parser, XML_FALSE);
  }

  static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
    XmlParser& p = self(data);
    if (p.stop_requested_ || p.refused_) return;
    // With the default limit of 256, the 257th nested start element is refused before the handler
    // sees it.
    if (++p.depth_ > p.max_depth_) return refuse(p, "elements nested too deeply");
    XmlAttributes list;
    // expat gives name and value pairs ending in null, and the loop also stops at a name without a
    // value.
    for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2) list.emplace_back(a[0], a[1]);
    p.handler_.xmlStartElement(name, list);
    p.checkStop();
  }

  static void end(void* data, const XML_Char* name) {
    XmlParser& p = self(data);
    if (p.stop_requested_ || p.refused_) return;
    --p.depth_;
    p.handler_.xmlEndElement(name);
    p.checkStop();
  }

  static void text(void* data, const XML_Char* s, int len) {
    XmlParser& p = self(data);
    if (p.stop_requested_ || p.refused_ || len <= 0) return;
    p.handler_.xmlCharacters(std::string_view(s, static_cast<std::size_t>(len)));
    p.checkStop();
  }

  // Any entity declaration, general or parameter, internal or external: refused, so that
  // no document can expand itself or reach for a file.
  static void entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                     const XML_Char*, const XML_Char*) {
    refuse(self(data), "entity declarations are not accepted");
  }

  // Failing here makes any external entity reference end the parse with an error, so no outside
  // content is loaded.
  static int externalRef(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;
  }
};

void XmlParser::checkStop() {
  if (stop_requested_) XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

bool XmlParser::parse(const void* data, std::size_t size) {
  error_ = XmlError{};
  depth_ = 0;
  stop_requested_ = false;
  refused_ = false;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) {
    error_.code = kXmlRefused;
    error_.message = "out of memory";
    return false;
  }
  parser_ = parser;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, &Callbacks::start, &Callbacks::end);
  XML_SetCharacterDataHandler(parser, &Callbacks::text);
  XML_SetEntityDeclHandler(parser, &Callbacks::entity);
  XML_SetExternalEntityRefHandler(parser, &Callbacks::externalRef);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  const auto* bytes = static_cast<const char*>(data);
  bool ok = true;
  // expat takes an int length: a large body goes in pieces.
  std::size_t done = 0;
  do {
    // Each piece is at most 2^30 bytes, which fits in an int. For example, 3 GiB goes in three
    // pieces, and only the third is marked last. An empty buffer still makes one final call with
    // length 0, so expat reports that it found no element.
    const std::size_t piece = std::min<std::size_t>(size - done, 1u << 30);
    const bool last = done + piece == size;
    if (XML_Parse(parser, bytes + done, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    done += piece;
  } while (done < size);

  // A refusal or a stop also makes XML_Parse fail, so expat's code is copied only when neither
  // happened.
  if (!ok && !refused_ && !stop_requested_) {
    const XML_Error code = XML_GetErrorCode(parser);
    error_.code = static_cast<int>(code);
    const XML_LChar* text = XML_ErrorString(code);
    error_.message = text ? text : "XML error";
    error_.line = static_cast<long>(XML_GetCurrentLineNumber(parser));
    error_.column = static_cast<long>(XML_GetCurrentColumnNumber(parser));
  }
  XML_ParserFree(parser);
  parser_ = nullptr;
  if (refused_) return false;
  if (stop_requested_) return true;
  return ok;
}

}  // namespace platform
