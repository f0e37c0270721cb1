/*
 * Stateless text helpers for the HTTP client: header-field parsing (MIME type and charset,
 * connection reuse, content coding, RFC 1123 dates), Location resolution for redirects, Base64,
 * origin comparison and user-agent and version strings. readNumber underlies the date, keep-alive
 * and version parsers. lowercaseASCII and trimWhitespace normalize input before most comparisons.
 * Apart from constant lookup tables, nothing is kept between calls.
 */
#include "net/HttpFields.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace net {

namespace {

// Reads the decimal number at `at` (skipping nothing); false when there is none. Stops at
// nine digits, which is more than any field here needs, so it can never overflow.
bool readNumber(const std::string& s, std::size_t& at, long& value) {
  std::size_t i = at;
  long v = 0;
  while (i < s.size() && i - at < 9 && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
  // With no digit at the start, at and value are left untouched. For "0123x" the loop reads 123
  // and moves at to the 'x'.
  if (i == at) return false;
  at = i;
  value = v;
  return true;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(const std::string& path) {
  // Splits on '/' and keeps a stack of segments: "." is dropped, ".." pops one (never above the
  // root) and anything else is pushed. For "/a/b/../d" it pushes a and b, pops b and pushes d,
  // giving "/a/d".
  std::vector<std::string> out;
  std::size_t start = 0;
  const bool absolute = !path.empty() && path[0] == '/';
  if (absolute) start = 1;
  bool trailingSlash = false;
  // The <= lets a path ending in '/' yield one last empty segment, which keeps that trailing slash
  // when the segments are joined.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string segment = path.substr(start, slash - start);
    // A final "." or ".." means the result names a directory, so a slash is added at the end:
    // "/a/b/.." gives "/a/".
    trailingSlash = slash < path.size() || segment == "." || segment == "..";
    if (segment == "..") {
      if (!out.empty()) out.pop_back();
    } else if (segment != ".") {
      out.push_back(segment);
      if (slash < path.size()) trailingSlash = false;
    }
    start = slash + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  if (trailingSlash && !result.empty() && result.back() != '/') result += '/';
  return result;
}

}  // namespace

std::string lowercaseASCII(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimWhitespace(const std::string& text) {
  const std::size_t a = text.find_first_not_of(" \t\r\n");
  // Empty or all-whitespace text gives an empty string.
  if (a == std::string::npos) return {};
  const std::size_t b = text.find_last_not_of(" \t\r\n");
  return text.substr(a, b - a + 1);
}

std::optional<int> encodingForIANACharsetName(const std::string& name) {
  static const struct {
    const char* name;
    int encoding;
  } table[] = {
      {"utf-8", kUTF8StringEncoding},
      {"utf8", kUTF8StringEncoding},
      {"iso-8859-1", kISOLatin1StringEncoding},
      {"iso_8859-1", kISOLatin1StringEncoding},
      {"latin1", kISOLatin1StringEncoding},
      {"us-ascii", kASCIIStringEncoding},
      {"ascii", kASCIIStringEncoding},
      {"iso-8859-2", kISOLatin2StringEncoding},
      {"windows-1252", kWindowsCP1252StringEncoding},
      {"shift_jis", kShiftJISStringEncoding},
      {"euc-jp", kJapaneseEUCStringEncoding},
      {"utf-16", kUnicodeStringEncoding},
      {"macintosh", kMacOSRomanStringEncoding},
  };
  // Matching ignores case but is otherwise exact: "UTF-8" matches, " utf-8" does not, and an
  // unknown name gives nullopt.
  const std::string key = lowercaseASCII(name);
  for (const auto& row : table) {
    if (key == row.name) return row.encoding;
  }
  return std::nullopt;
}

void parseMimeType(const std::optional<std::string>& contentType, std::string* mimeType, int* encoding) {
  if (!contentType) return;
  const std::string& type = *contentType;
  const std::size_t semi = type.find(';');
  // With no parameters, or a ';' in first place, the whole trimmed value is the MIME type and the
  // encoding stays as the caller set it.
  if (semi == std::string::npos || semi == 0) {
    if (mimeType) *mimeType = trimWhitespace(type);
    return;
  }
  if (mimeType) *mimeType = trimWhitespace(type.substr(0, semi));
  // For "text/html; charset=utf-8" the type is "text/html". The name runs from after "charset=" to
  // the next ';' or the end, here "utf-8". An unknown name leaves *encoding unchanged.
  const std::size_t charset = type.find("charset=", semi);
  if (charset == std::string::npos) return;
  const std::size_t begin = charset + 8;
  std::size_t end = type.find(';', begin);
  if (end == std::string::npos) end = type.size();
  // The name is taken as written: a quoted or padded name is one the table does not know.
  if (auto known = encodingForIANACharsetName(type.substr(begin, end - begin)); known && encoding) *encoding = *known;
}

ConnectionReuse connectionReuseFor(const ResponseHead& head) {
  ConnectionReuse reuse;
  const std::string connection = lowercaseASCII(head.headers.get("Connection").value_or(""));
  const bool http10 = head.http_major == 1 && head.http_minor == 0;
  // Reuse needs HTTP/1.1, or HTTP/1.0 with "keep-alive". A "close" value rules it out on any
  // version, and the result is then returned as constructed.
  if (!((!http10 || connection == "keep-alive") && connection != "close")) return reuse;
  const std::optional<std::string> keepAlive = head.headers.get("Keep-Alive");
  // With no Keep-Alive header the connection is reusable but seconds stays empty, so no timeout is
  // given.
  if (!keepAlive) {
    reuse.reusable = true;
    return reuse;
  }
  // "timeout=" and its number, then "max=" after it; either missing counts as 0.
  long timeout = 0;
  long max = 0;
  const std::size_t t = keepAlive->find("timeout=");
  if (t != std::string::npos) {
    std::size_t at = t + 8;
    readNumber(*keepAlive, at, timeout);
    const std::size_t m = keepAlive->find("max=", at);
    if (m != std::string::npos) {
      at = m + 4;
      readNumber(*keepAlive, at, max);
    }
  }
  // For "timeout=15, max=100" this gives a connection reusable for 15 seconds. A max of 5 or less,
  // or a missing "timeout=", returns the result as constructed.
  if (max > 5) {
    reuse.reusable = true;
    reuse.seconds = static_cast<double>(timeout);
  }
  return reuse;
}

bool hasContentCoding(const HeaderList& headers) {
  for (const std::string& value : headers.getAll("Content-Encoding")) {
    // Each Content-Encoding field is checked after trimming and lowercasing: "gzip" counts, while
    // "Identity " and an empty value do not.
    const std::string coding = lowercaseASCII(trimWhitespace(value));
    if (!coding.empty() && coding != "identity") return true;
  }
  return false;
}

std::optional<SystemTime> dateFromRFC1123String(const std::string& input) {
  static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string text = trimWhitespace(input);
  if (text.size() > 64) return std::nullopt;
  std::size_t at = 0;
  // Anything up to the first comma, such as a weekday name, is skipped without being checked.
  if (const std::size_t comma = text.find(','); comma != std::string::npos) at = comma + 1;
  // Hyphens count as spaces, so "06-Nov-94" parses like "06 Nov 94".
  auto skipSpace = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '-')) ++at;
  };
  long day = 0, year = 0, hour = 0, minute = 0, second = 0;
  skipSpace();
  if (!readNumber(text, at, day)) return std::nullopt;
  skipSpace();
  if (at + 3 > text.size()) return std::nullopt;
  const std::string monthName = lowercaseASCII(text.substr(at, 3));
  const auto month = std::find_if(std::begin(months), std::end(months), [&](const char* m) { return monthName == m; });
  if (month == std::end(months)) return std::nullopt;
  at += 3;
  skipSpace();
  const std::size_t yearStart = at;
  if (!readNumber(text, at, year)) return std::nullopt;
  // Only a two-digit year is windowed: 94 becomes 1994 and 05 becomes 2005. A three-digit year
  // such as 094 then fails the range check below.
  if (at - yearStart == 2) year += year < 70 ? 2000 : 1900;
  skipSpace();
  if (!readNumber(text, at, hour) || at >= text.size() || text[at++] != ':' || !readNumber(text, at, minute)) {
    return std::nullopt;
  }
  // Seconds are optional, so "08:49" reads as 08:49:00.
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!readNumber(text, at, second)) return std::nullopt;
  }
  skipSpace();
  const std::string zone = lowercaseASCII(text.substr(at));
  long offsetSeconds = 0;
  if (zone == "gmt" || zone == "utc" || zone == "ut" || zone == "z") {
    offsetSeconds = 0;
  } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
             std::all_of(zone.begin() + 1, zone.end(), ::isdigit)) {
    const long hhmm = std::atol(zone.c_str() + 1);
    // For "+0130", hhmm is 130, giving 1*3600 + 30*60 = 5400 seconds. That offset is subtracted
    // below, so 10:00 +0130 becomes 08:30 UTC.
    offsetSeconds = (hhmm / 100 * 3600 + hhmm % 100 * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  // The ranges are checked only once the zone has parsed. A year outside 1601-9999 is refused
  // rather than clamped.
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1601 || year > 9999) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - std::begin(months));
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(hour);
  tm.tm_min = static_cast<int>(minute);
  tm.tm_sec = static_cast<int>(second);
  // The clock counts nanoseconds in 64 bits, about 292 years either side of 1970: a date of
  // 9999 would wrap to the past. Dates are clamped to 1900-2200 instead, far enough inside
  // that an expiry compared with now, or moved by a cache's lifetime, cannot overflow either.
  constexpr std::time_t kEarliest = -2208988800;  // 1 Jan 1900 00:00:00 UTC
  constexpr std::time_t kLatest = 7258118400;     // 1 Jan 2200 00:00:00 UTC
  // timegm reads tm as UTC, so subtracting the zone offset turns the written wall time into UTC
  // before clamping.
  const std::time_t utc = std::clamp<std::time_t>(::timegm(&tm) - offsetSeconds, kEarliest, kLatest);
  return std::chrono::system_clock::from_time_t(utc);
}

std::string base64forData(const std::uint8_t* bytes, std::size_t size) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every group of up to 3 input bytes gives 4 characters, so 2 bytes reserve 4.
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    // For "Ma", n is 0x4D6100, which gives 'T', 'W', 'E' and one '=' for the missing third byte.
    const std::uint32_t n = (static_cast<std::uint32_t>(bytes[i]) << 16) |
                            (i + 1 < size ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                            (i + 2 < size ? bytes[i + 2] : 0);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
    out += i + 2 < size ? alphabet[n & 63] : '=';
  }
  return out;
}

std::optional<Url> resolveLocation(const Url& base, const std::string& input) {
  const std::string location = trimWhitespace(input);
  if (location.empty()) return std::nullopt;
  // A scheme: letters first, then letters, digits, "+", "-", "." up to a colon.
  const std::size_t colon = location.find(':');
  const std::size_t firstDelimiter = location.find_first_of("/?#");
  // A reference is absolute when it has a scheme: a colon before any '/', '?' or '#', a letter
  // first and only scheme characters before the colon. So "mailto:x" is absolute and "a/b:c" is
  // not.
  if (colon != std::string::npos && colon > 0 && colon < firstDelimiter &&
      std::isalpha(static_cast<unsigned char>(location[0])) &&
      std::all_of(location.begin(), location.begin() + static_cast<long>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      })) {
    return Url::parse(location);
  }
  const std::string origin = base.scheme + "://" + base.hostHeader();
  // A network-path reference such as "//cdn/x" takes only the base's scheme.
  if (location.rfind("//", 0) == 0) return Url::parse(base.scheme + ":" + location);
  // base.path carries the query, so basePath strips it. The location's fragment is dropped in
  // every relative case.
  const std::string basePath = base.path.substr(0, base.path.find('?'));
  std::string reference = location.substr(0, location.find('#'));
  // A fragment-only location such as "#top" resolves to the base path with its query. "?q=1"
  // replaces only the query.
  if (reference.empty()) return Url::parse(origin + base.path);
  if (reference[0] == '?') return Url::parse(origin + basePath + reference);
  std::string path = reference;
  std::string query;
  if (const std::size_t q = reference.find('?'); q != std::string::npos) {
    path = reference.substr(0, q);
    query = reference.substr(q);
  }
  // Here path is never empty, because the reference is non-empty and does not start with '?'. With
  // base "/a/b/c?x" and "../d", the base directory "/a/b/" is prepended to give "/a/b/../d", which
  // dot removal turns into "/a/d".
  if (path[0] != '/') {
    const std::size_t slash = basePath.rfind('/');
    path = basePath.substr(0, slash == std::string::npos ? 0 : slash + 1) + path;
    if (path.empty() || path[0] != '/') path.insert(0, "/");
  }
  path = removeDotSegments(path);
  if (path.empty()) path = "/";
  return Url::parse(origin + path + query);
}

bool sameOrigin(const Url& a, const Url& b) {
  // Hosts compare without regard to case; scheme and port must match exactly.
  return a.scheme == b.scheme && lowercaseASCII(a.host) == lowercaseASCII(b.host) && a.port == b.port;
}

std::optional<std::string> userAgentText(const std::string& name, const std::string& shortVersion,
                                         const std::string& buildVersion, const std::string& device,
                                         const std::string& system, const std::string& systemVersion,
                                         const std::string& locale) {
  // Without a name or a system version there is no text at all.
  if (name.empty() || systemVersion.empty()) return std::nullopt;
  std::string version;
  // "App", "1.2" and "45" give "App 1.2 rv:45 (device; system version; locale)". When the two
  // versions are equal, or only one is given, it appears once.
  if (!shortVersion.empty() && !buildVersion.empty() && shortVersion != buildVersion) {
    version = shortVersion + " rv:" + buildVersion;
  } else {
    version = shortVersion.empty() ? buildVersion : shortVersion;
  }
  return name + " " + version + " (" + device + "; " + system + " " + systemVersion + "; " + locale + ")";
}

std::optional<std::string> threePartVersion(const std::string& release) {
  std::size_t at = 0;
  long parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // Exactly three dot-separated numbers are required. Anything after the third is ignored and
      // leading zeros are dropped, so "014.2.1b" gives "14.2.1" while "14.2" gives nullopt.
      if (at >= release.size() || release[at] != '.') return std::nullopt;
      ++at;
    }
    if (!readNumber(release, at, parts[i])) return std::nullopt;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

}  // namespace net
