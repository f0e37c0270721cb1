#pragma once
// The server's side of a multipart/form-data body: the boundary read out of the
// Content-Type, and the body split into its parts (name, file name, content type, bytes).
// It is strict, as a server should be with what a client sends: a body that breaks the
// grammar is refused as a whole, and hostile input never makes it read past the body or
// hold more than the body's own bytes.
#include <optional>
#include <string>
#include <vector>

namespace nettest {

struct MultipartPart {
  std::string name;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
  std::string data;
};

// The boundary parameter of a "multipart/form-data" Content-Type (quotes removed); nullopt
// for another type or a missing or malformed boundary.
std::optional<std::string> multipartBoundary(const std::string& contentType);

// The parts of `body`; nullopt when it is not a well-formed multipart body for `boundary`.
std::optional<std::vector<MultipartPart>> parseMultipart(const std::string& body, const std::string& boundary);

}  // namespace nettest
