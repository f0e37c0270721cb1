#pragma once
// What the client reads out of header fields and what it writes into them, as plain
// functions with no connection behind them: the MIME type and text encoding of a
// Content-Type, the Keep-Alive rule for reusing a connection, RFC 1123 dates, Base64, the
// target of a redirect's Location, and the user agent text.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpHead.h"
#include "net/Url.h"

namespace net {

// Text encodings by the platform's numbers (the ones a port keeps for its stored values).
// ISO Latin-1 is the encoding of an answer that names none.
inline constexpr int kISOLatin1StringEncoding = 5;
inline constexpr int kUTF8StringEncoding = 4;
inline constexpr int kASCIIStringEncoding = 1;
inline constexpr int kJapaneseEUCStringEncoding = 3;
inline constexpr int kShiftJISStringEncoding = 8;
inline constexpr int kISOLatin2StringEncoding = 9;
inline constexpr int kUnicodeStringEncoding = 10;
inline constexpr int kWindowsCP1252StringEncoding = 12;
inline constexpr int kMacOSRomanStringEncoding = 30;

// ASCII letters in lower case; other bytes as they are.
std::string lowercaseASCII(std::string text);
// Without the spaces, tabs and line ends at either end.
std::string trimWhitespace(const std::string& text);

// The encoding of an IANA character-set name (case ignored), nullopt for one not known.
std::optional<int> encodingForIANACharsetName(const std::string& name);

// Splits a Content-Type into its MIME type and, when it names a known charset, its
// encoding. Neither is written for an empty type; the encoding is left alone when the type
// names no charset or one not known.
void parseMimeType(const std::optional<std::string>& contentType, std::string* mimeType, int* encoding);

// Whether an answer lets its connection carry another exchange, and for how long (seconds).
// An HTTP/1.0 answer needs "Connection: keep-alive"; "Connection: close" never allows it;
// a "Keep-Alive" field allows it only with max=6 or more, for its timeout.
struct ConnectionReuse {
  bool reusable = false;
  std::optional<double> seconds;  // from "Keep-Alive"; nullopt keeps the request's own
};
ConnectionReuse connectionReuseFor(const ResponseHead& head);

// Whether a body comes with a content coding: a Content-Encoding other than "identity".
bool hasContentCoding(const HeaderList& headers);

using SystemTime = std::chrono::system_clock::time_point;
// "Sun, 06 Nov 1994 08:49:37 GMT", with or without the week day and the seconds; dashes
// between day, month and year are read too (cookies write them). nullopt when unreadable.
// Dates before 1900 or after 2200 answer those bounds (an "Expires" of 9999 is far off, not
// wrapped into the past).
std::optional<SystemTime> dateFromRFC1123String(const std::string& text);

// RFC 4648 Base64, standard alphabet, padded, no line breaks.
std::string base64forData(const std::uint8_t* bytes, std::size_t size);
inline std::string base64forData(const std::string& text) {
  return base64forData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A Location resolved against the URL that answered (RFC 3986 references: absolute,
// network-path, absolute-path, relative with dot segments, query-only). nullopt when the
// result is no URL a request can be made from.
std::optional<Url> resolveLocation(const Url& base, const std::string& location);

// Whether two URLs share scheme, host and port: credentials never leave their origin.
bool sameOrigin(const Url& a, const Url& b);

// "<name> <version> (<device>; <system> <system version>; <locale>)", where the version is
// the short version alone when the build version is missing or equal, else
// "<short> rv:<build>". nullopt without a name or a system version.
std::optional<std::string> userAgentText(const std::string& name, const std::string& shortVersion,
                                         const std::string& buildVersion, const std::string& device,
                                         const std::string& system, const std::string& systemVersion,
                                         const std::string& locale);

// "major.minor.patch" of a kernel release such as "6.1.0-18-amd64"; nullopt without three numbers.
std::optional<std::string> threePartVersion(const std::string& release);

}  // namespace net
