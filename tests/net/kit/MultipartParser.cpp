/*
 * Splits a multipart/form-data body. multipartBoundary pulls the boundary out of the Content-Type.
 * parseMultipart walks the body from one delimiter to the next and hands each slice to parsePart,
 * which reads the part's header lines and passes a Content-Disposition to dispositionParameters. A
 * nullopt from any step makes the whole parse fail, so a caller gets every part or none. Each part
 * holds copies of slices of the body.
 */
#include "tests/net/kit/MultipartParser.h"

#include <algorithm>
#include <cctype>

namespace nettest {

namespace {

std::string lowerPartText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips only spaces and tabs, so an all-blank string becomes empty rather than a substr from
// npos.
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The parameters of a Content-Disposition after its type, names in lower case; quoted
// values end at their closing quote, so a ";" or "name=" inside one is only text. nullopt
// when a quote is left open or a parameter has no name.
std::optional<std::vector<std::pair<std::string, std::string>>> dispositionParameters(const std::string& field) {
  std::vector<std::pair<std::string, std::string>> parameters;
  std::size_t at = field.find(';');
  // Each pass starts at a ";" and reads one name=value pair. For example, `form-data; name="a;b";
  // filename=x` yields (name, a;b) and (filename, x).
  while (at != std::string::npos && at < field.size()) {
    ++at;  // past the ";"
    while (at < field.size() && field[at] == ' ') ++at;
    // A trailing ";" with nothing after it ends the list without refusing the field.
    if (at >= field.size()) break;
    const std::size_t eq = field.find_first_of("=;", at);
    // A parameter that reaches the next ";" or the end without an "=" refuses the whole field.
    if (eq == std::string::npos || field[eq] != '=') return std::nullopt;
    const std::string name = lowerPartText(trimmed(field.substr(at, eq - at)));
    if (name.empty()) return std::nullopt;
    std::size_t begin = eq + 1;
    std::string value;
    if (begin < field.size() && field[begin] == '"') {
      const std::size_t close = field.find('"', begin + 1);
      if (close == std::string::npos) return std::nullopt;
      value = field.substr(begin + 1, close - begin - 1);
      // After a closing quote only blanks may come before the next ";" or the end, so `name="a"x`
      // is refused.
      at = field.find(';', close);
      if (at != std::string::npos && !trimmed(field.substr(close + 1, at - close - 1)).empty()) return std::nullopt;
      if (at == std::string::npos && !trimmed(field.substr(close + 1)).empty()) return std::nullopt;
    } else {
      at = field.find(';', begin);
      value = trimmed(field.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
    }
    parameters.emplace_back(name, value);
  }
  return parameters;
}

std::optional<MultipartPart> parsePart(const std::string& text) {
  const std::size_t headEnd = text.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  MultipartPart part;
  bool named = false;
  std::size_t at = 0;
  // Each header line runs up to its CRLF, capped at the head's end so the last line stops at the
  // blank line.
  while (at < headEnd) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos || end > headEnd) end = headEnd;
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    const std::size_t colon = line.find(':');
    // A line without a colon, or with an empty field name, refuses the part.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    const std::string field = lowerPartText(trimmed(line.substr(0, colon)));
    const std::string value = trimmed(line.substr(colon + 1));
    if (field == "content-disposition") {
      // The disposition type before the first ";" must be form-data in any letter case.
      if (lowerPartText(trimmed(value.substr(0, value.find(';')))) != "form-data") return std::nullopt;
      const auto parameters = dispositionParameters(value);
      if (!parameters) return std::nullopt;
      for (const auto& [name, text] : *parameters) {
        if (name == "name") {
          part.name = text;
          named = true;
        } else if (name == "filename") {
          part.file_name = text;
        }
      }
    } else if (field == "content-type") {
      part.content_type = value;
    }
  }
  // A part must carry a name parameter, though an empty one (name="") is accepted.
  if (!named) return std::nullopt;
  // The data runs from after the blank line to the separator; the CRLF before the next delimiter
  // belongs to the separator, not to the data.
  part.data = text.substr(headEnd + 4);
  return part;
}

}  // namespace

std::optional<std::string> multipartBoundary(const std::string& contentType) {
  if (lowerPartText(trimmed(contentType.substr(0, contentType.find(';')))) != "multipart/form-data")
    return std::nullopt;
  // The search runs on a lower-cased copy of the same length, so the offset fits the original, and
  // the boundary keeps its own letter case; 9 skips "boundary=".
  const std::size_t at = lowerPartText(contentType).find("boundary=");
  if (at == std::string::npos) return std::nullopt;
  std::string boundary = contentType.substr(at + 9);
  boundary = trimmed(boundary.substr(0, boundary.find(';')));
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  // RFC 2046: 1 to 70 characters.
  if (boundary.empty() || boundary.size() > 70) return std::nullopt;
  return boundary;
}

std::optional<std::vector<MultipartPart>> parseMultipart(const std::string& body, const std::string& boundary) {
  if (boundary.empty()) return std::nullopt;
  // The body must begin with the first delimiter. Every later delimiter starts with the CRLF that
  // ends the part before it.
  const std::string opening = "--" + boundary + "\r\n";
  const std::string separator = "\r\n--" + boundary;
  if (body.compare(0, opening.size(), opening) != 0) return std::nullopt;
  std::vector<MultipartPart> parts;
  std::size_t at = opening.size();
  // For example, with boundary "b", the body "--b\r\nH: v\r\n\r\nx\r\n--b--\r\n" is refused
  // because its one part has no name. With H replaced by a Content-Disposition carrying a name, it
  // yields one part with data "x".
  for (;;) {
    const std::size_t end = body.find(separator, at);
    if (end == std::string::npos) return std::nullopt;
    std::optional<MultipartPart> part = parsePart(body.substr(at, end - at));
    if (!part) return std::nullopt;
    parts.push_back(std::move(*part));
    at = end + separator.size();
    // The closing "--" and CRLF must end the body exactly; otherwise a CRLF must follow for
    // another part, and anything else is refused.
    if (body.compare(at, 4, "--\r\n") == 0 && at + 4 == body.size()) return parts;
    if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
    at += 2;
  }
}

}  // namespace nettest
