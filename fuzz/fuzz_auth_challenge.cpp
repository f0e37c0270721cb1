// Feeds arbitrary bytes as "WWW-Authenticate" fields (split where the first byte says) to
// the challenge parser and the challenge chooser, and answers whatever is chosen. Nothing
// may crash, the results stay within their bounds, and an answer never carries a line end
// (it would smuggle fields of its own into the request).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/Authentication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> fields;
  if (split > 0 && split < text.size()) {
    fields = {text.substr(0, split), text.substr(split)};
  } else {
    fields = {text};
  }
  const std::vector<net::Challenge> challenges = net::parseChallenges(fields);
  if (challenges.size() > net::kMaxChallenges) std::abort();
  for (const net::Challenge& c : challenges) {
    if (c.scheme.empty() || c.params.size() > net::kMaxChallengeParams) std::abort();
  }
  net::HeaderList headers;
  for (const std::string& f : fields) headers.add("WWW-Authenticate", f);
  if (auto challenge = net::AuthenticationChallenge::fromResponse(401, headers)) {
    const net::Credentials credentials{"user\r\nX: y", "pass", ""};
    for (int i = 0; i < 2; ++i) {
      if (const auto value = challenge->authorizationFor(credentials, "GET", "/a")) {
        if (value->find_first_of("\r\n") != std::string::npos) std::abort();
      }
      challenge->judgeLaterResponse(401, headers);
    }
  }
  return 0;
}
