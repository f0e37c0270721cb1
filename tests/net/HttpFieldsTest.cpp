// What the client reads from header fields and writes into them, without a connection:
// content types, the Keep-Alive rule, dates, Base64, redirect targets, the user agent,
// cookies, read buffer sizes, and the texts of its errors.
#include <gtest/gtest.h>

#include "net/Cookies.h"
#include "net/HTTPRequestError.h"
#include "net/HttpFields.h"
#include "net/Transport.h"
#include "tests/net/kit/MultipartParser.h"

namespace {

using namespace net;

// Each row's charset column is what parseMimeType writes into encoding. Spaces around the type are
// trimmed, and the charset is read even with no space after the semicolon. A quoted or
// unrecognised charset name leaves encoding at 0. A text with nothing before its semicolon comes
// back whole as the mime type.
TEST(HttpFields, ContentTypesGiveTheirMimeTypeAndKnownCharsets) {
  const struct {
    std::optional<std::string> type;
    std::string mime;
    int encoding;  // starts at 0: 0 means untouched
  } cases[] = {
      {"text/html; charset=utf-8", "text/html", kUTF8StringEncoding},
      {"text/plain", "text/plain", 0},
      {" text/xml ;charset=ISO-8859-1", "text/xml", kISOLatin1StringEncoding},
      {"text/html; charset=klingon", "text/html", 0},
      {"text/html; charset=\"utf-8\"", "text/html", 0},  // taken as written: not a known name
      {";charset=utf-8", ";charset=utf-8", 0},
      {std::nullopt, "unset", 0},
  };
  for (const auto& c : cases) {
    // Both outputs are seeded before the call, so the nullopt row can show that nothing is written
    // when there is no Content-Type: mime stays "unset" and encoding stays 0.
    std::string mime = "unset";
    int encoding = 0;
    parseMimeType(c.type, &mime, &encoding);
    EXPECT_EQ(mime, c.mime) << c.type.value_or("(none)");
    EXPECT_EQ(encoding, c.encoding) << c.type.value_or("(none)");
  }
}

// Rows show the reuse rule. HTTP/1.1 is reusable unless it says otherwise, and HTTP/1.0 only with
// Connection: Keep-Alive, in either case. "Connection: close" wins over any Keep-Alive field. A
// max of 5 refuses reuse while 6 allows it, and a max with no timeout also refuses it. seconds is
// the timeout, given only when the connection is reusable.
TEST(HttpFields, KeepAliveRuleDecidesConnectionReuse) {
  const struct {
    const char* head;
    bool reusable;
    std::optional<double> seconds;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=5\r\n\r\n", false, std::nullopt},
      {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=6\r\n\r\n", true, 15.0},
      {"HTTP/1.1 200 OK\r\n\r\n", true, std::nullopt},
      {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false, std::nullopt},
      {"HTTP/1.1 200 OK\r\nConnection: Close\r\nKeep-Alive: timeout=15, max=100\r\n\r\n", false, std::nullopt},
      {"HTTP/1.0 200 OK\r\n\r\n", false, std::nullopt},
      {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\n\r\n", true, std::nullopt},
      {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nKeep-Alive: timeout=5, max=99\r\n\r\n", true, 5.0},
      {"HTTP/1.1 200 OK\r\nKeep-Alive: max=9\r\n\r\n", false, std::nullopt},
  };
  for (const auto& c : cases) {
    // ASSERT ends the whole loop at the first head that fails to parse, so every head here ends
    // with the empty CRLF line.
    const std::optional<ResponseHead> head = parseResponseHead(c.head);
    ASSERT_TRUE(head) << c.head;
    const ConnectionReuse reuse = connectionReuseFor(*head);
    EXPECT_EQ(reuse.reusable, c.reusable) << c.head;
    EXPECT_EQ(reuse.seconds, c.seconds) << c.head;
  }
}

TEST(HttpFields, DatesWithAndWithoutWeekDayAndSeconds) {
  // Reduces the time point to whole seconds since the Unix epoch and passes a failed parse through
  // as nullopt, so one EXPECT_EQ covers both outcomes.
  const auto seconds = [](const char* text) -> std::optional<long long> {
    const auto when = dateFromRFC1123String(text);
    if (!when) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count();
  };
  // 784111777 is the reference instant. The next rows reach it without the weekday, with hyphens
  // in the date, or from a +0100 zone, where 09:49:37 less one hour is 08:49:37 UTC.
  EXPECT_EQ(seconds("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  // With no seconds field, :37 is lost: 784111777 - 37 = 784111740.
  EXPECT_EQ(seconds("06 Nov 1994 08:49 GMT"), 784111740);
  EXPECT_EQ(seconds("Sun, 06-Nov-1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(seconds("Sun, 06 Nov 1994 09:49:37 +0100"), 784111777);
  // Far off dates clamp to 1900 and 2200 rather than wrapping the clock's 64-bit nanoseconds.
  EXPECT_EQ(seconds("Fri, 31 Dec 9999 23:59:59 GMT"), 7258118400);
  // 2199 lies inside the range and comes back exact: 229 years of 365 days plus 56 leap days, 2100
  // not being one, is 83641 days × 86400 = 7226582400. Year 9999 above gave 7258118400, which is
  // 2200-01-01.
  EXPECT_EQ(seconds("Thu, 01 Jan 2199 00:00:00 GMT"), 7226582400);
  // Below the range, 1601 is raised to 1900-01-01 00:00:00 UTC, which is -2208988800.
  EXPECT_EQ(seconds("Mon, 01 Jan 1601 00:00:00 GMT"), -2208988800);
  // The clamped upper bound still compares later than now, so a far expiry stays in the future.
  EXPECT_GT(*dateFromRFC1123String("Fri, 31 Dec 9999 23:59:59 GMT"), std::chrono::system_clock::now());
  // Refused: empty text, no date at all, an unknown month, hour 25, and an unknown zone name.
  for (const char* bad :
       {"", "yesterday", "Sun, 06 Foo 1994 08:49:37 GMT", "06 Nov 1994 25:00 GMT", "06 Nov 1994 08:49 Mars"}) {
    EXPECT_FALSE(dateFromRFC1123String(bad)) << bad;
  }
}

TEST(HttpFields, Base64OfRFC4648) {
  // Inputs of 1, 2 and 3 bytes show the padding: two '=', one '=', none. Empty input gives empty
  // output.
  const char* cases[][2] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}};
  for (const auto& c : cases) EXPECT_EQ(base64forData(c[0]), c[1]) << c[0];
}

TEST(HttpFields, LocationsResolveAgainstTheURLThatAnswered) {
  // The base has a query, so the rows show that a relative reference drops it unless it brings its
  // own.
  const Url base = *Url::parse("http://127.0.0.1:8080/dir/sub/a?q=1");
  // Too many "../" stop at the root instead of failing. "?other" keeps the base path. "//host"
  // keeps only the scheme, dropping the port. An absolute URL comes back exactly as written, with
  // its case and fragment.
  const char* cases[][2] = {
      {"../x", "http://127.0.0.1:8080/dir/x"},
      {"b", "http://127.0.0.1:8080/dir/sub/b"},
      {"./b/../c?z", "http://127.0.0.1:8080/dir/sub/c?z"},
      {"/root", "http://127.0.0.1:8080/root"},
      {"../../../../up", "http://127.0.0.1:8080/up"},
      {"?other", "http://127.0.0.1:8080/dir/sub/a?other"},
      {"//example.test/p", "http://example.test/p"},
      {"HTTP://Other.test:81/p#frag", "HTTP://Other.test:81/p#frag"},
  };
  for (const auto& c : cases) {
    const std::optional<Url> got = resolveLocation(base, c[0]);
    ASSERT_TRUE(got) << c[0];
    EXPECT_EQ(got->text, c[1]) << c[0];
  }
  // A scheme other than http(s) and an empty Location both give nullopt.
  EXPECT_FALSE(resolveLocation(base, "ftp://example.test/"));
  EXPECT_FALSE(resolveLocation(base, ""));
  EXPECT_TRUE(sameOrigin(base, *resolveLocation(base, "/x")));
  EXPECT_FALSE(sameOrigin(base, *Url::parse("http://localhost:8080/x")));
  EXPECT_FALSE(sameOrigin(base, *Url::parse("http://127.0.0.1:8081/dir/sub/a")));
}

TEST(HttpFields, UserAgentNamesTheGameItsVersionAndTheSystem) {
  // The build number is added as "rv:" only when it differs from the short version, and it stands
  // alone when the short version is empty. An empty product name gives nullopt.
  EXPECT_EQ(userAgentText("Rallyvane", "1.2", "1.2", "X11", "Linux", "6.1.0", "en_GB"),
            "Rallyvane 1.2 (X11; Linux 6.1.0; en_GB)");
  EXPECT_EQ(userAgentText("Rallyvane", "1.2", "45", "X11", "Linux", "6.1.0", "en_GB"),
            "Rallyvane 1.2 rv:45 (X11; Linux 6.1.0; en_GB)");
  EXPECT_EQ(userAgentText("Rallyvane", "", "45", "X11", "Linux", "6.1.0", "C"), "Rallyvane 45 (X11; Linux 6.1.0; C)");
  EXPECT_FALSE(userAgentText("", "1.2", "1.2", "X11", "Linux", "6.1.0", "C"));
  // Only the first three dotted numbers of the release are kept, and a release with two parts is
  // refused.
  EXPECT_EQ(threePartVersion("6.1.0-18-amd64"), "6.1.0");
  EXPECT_FALSE(threePartVersion("6.1"));
}

TEST(Cookies, SetCookieFieldsAndWhichRequestsCarryThem) {
  // The request path /share/up gives the default cookie path /share, and with no Domain attribute
  // the cookie is host-only for the request's host.
  const Url at = *Url::parse("http://levels.example.test/share/up?x=1");
  const std::optional<HTTPCookie> plain = parseSetCookie("a=1", at);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->domain, "levels.example.test");
  EXPECT_EQ(plain->path, "/share");
  EXPECT_TRUE(plain->host_only);
  const std::optional<HTTPCookie> wide = parseSetCookie(
      "sid=xyz; Domain=.Example.test; Path=/; Secure; HttpOnly; Expires=Sun, 06 Nov 2094 08:49:37 GMT", at);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->domain, "example.test");
  EXPECT_FALSE(wide->host_only);
  EXPECT_TRUE(wide->secure && wide->http_only && wide->expires);
  // Refused: no '=', an empty name, a Domain the host is not under, and "ample.test", which ends
  // the host's text but not at a dot.
  for (const char* refused : {"novalue", "=1", "a=1; Domain=other.test", "a=1; Domain=ample.test"}) {
    EXPECT_FALSE(parseSetCookie(refused, at)) << refused;
  }

  const auto now = std::chrono::system_clock::now();
  // Path /share matches /share and /share/x but not /sharex. The host-only cookie misses www and
  // the bare domain. The Domain cookie reaches both but not badexample.test, and being Secure it
  // needs https.
  const struct {
    const char* url;
    bool plain, wide;
  } cases[] = {
      {"http://levels.example.test/share/x", true, false},  // wide is secure only
      {"https://levels.example.test/share", true, true},   {"https://levels.example.test/sharex", false, true},
      {"https://www.example.test/share/x", false, true},   {"https://example.test/", false, true},
      {"https://badexample.test/", false, false},
  };
  for (const auto& c : cases) {
    const Url url = *Url::parse(c.url);
    EXPECT_EQ(cookieMatches(*plain, url, now), c.plain) << c.url;
    EXPECT_EQ(cookieMatches(*wide, url, now), c.wide) << c.url;
  }

  CookieJar jar;
  // Setting a=3 replaces the earlier a=1 in its place, so the jar keeps two cookies and a stays
  // first.
  jar.setCookies({*parseSetCookie("a=1", at), *parseSetCookie("b=2", at), *parseSetCookie("a=3", at)});
  std::vector<HTTPCookie> sent = jar.cookiesForURL(at);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value, "3");  // replaced in place
  // Max-Age=0 deletes the stored a instead of storing a new one.
  jar.setCookies({*parseSetCookie("a=gone; Max-Age=0", at)});
  sent = jar.cookiesForURL(at);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "b");
}

TEST(Transport, ReadBuffersGrowWithTheAnnouncedLength) {
  // Lengths up to 65536 get 16384-byte reads, up to 262144 get 65536, and anything larger gets
  // 262144. A length of 0 takes the smallest.
  const std::pair<std::uint64_t, std::size_t> cases[] = {
      {0, 16384}, {65536, 16384}, {65537, 65536}, {262144, 65536}, {262145, 262144}, {300000, 262144},
  };
  for (const auto& [length, size] : cases) EXPECT_EQ(readBufferSizeFor(length), size) << length;
}

TEST(HTTPRequestErrors, EveryCodeHasItsText) {
  const std::pair<int, const char*> shared[] = {
      {2, "The request timed out"},
      {3, "Authentication needed"},
      {4, "The request was cancelled"},
      {5, "Unable to create request (bad url?)"},
      {9, "The request failed because it redirected too many times"},
  };
  for (const auto& [code, text] : shared) {
    ASSERT_TRUE(sharedError(code));
    EXPECT_EQ(sharedError(code)->description, text);
    EXPECT_EQ(sharedError(code)->domain, "HTTPRequestErrorDomain");
    // sharedError returns the same object on every call, so the pointers compare equal.
    EXPECT_EQ(sharedError(code), sharedError(code)) << "made once";
  }
  // Of these three, only OSStatus -9807 adds the SSL hint. A POSIX error and the other OSStatus
  // give the plain text.
  EXPECT_EQ(connectionFailureError(makeError(kPOSIXErrorDomain, 32, "Broken pipe"))->description,
            "A connection failure occurred");
  EXPECT_EQ(connectionFailureError(makeError(kOSStatusErrorDomain, -9807, "bad chain"))->description,
            "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
            "certificate, clock set to wrong date)");
  EXPECT_EQ(connectionFailureError(makeError(kOSStatusErrorDomain, -9799, "other"))->description,
            "A connection failure occurred");
}

TEST(MultipartParser, ReadsWhatTheFormBuilderWritesAndRefusesBrokenBodies) {
  // The file part's data, "PK\r\n--", shows that a "--" not followed by the boundary stays in the
  // data.
  const std::string body =
      "--0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n"
      "--0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"f\"; filename=\"a.zip\"\r\n"
      "Content-Type: application/zip\r\n\r\nPK\r\n--\r\n"
      "--0xKhTmLbOuNdArY--\r\n";
  const auto boundary = nettest::multipartBoundary("multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
  ASSERT_EQ(boundary, "0xKhTmLbOuNdArY");
  const auto parts = nettest::parseMultipart(body, *boundary);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "k");
  EXPECT_EQ((*parts)[0].data, "v");
  EXPECT_FALSE((*parts)[0].file_name);
  EXPECT_EQ((*parts)[1].file_name, "a.zip");
  EXPECT_EQ((*parts)[1].content_type, "application/zip");
  EXPECT_EQ((*parts)[1].data, "PK\r\n--");
  // Refused: a body cut before its closing "--\r\n", one missing its first byte, a part with no
  // Content-Disposition, and a name whose quote never closes.
  for (const std::string& broken :
       {body.substr(0, body.size() - 4), body.substr(1),
        std::string("--0xKhTmLbOuNdArY\r\n\r\n--0xKhTmLbOuNdArY--\r\n"),
        std::string(
            "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"k\r\n\r\nv\r\n--0xKhTmLbOuNdArY--\r\n")}) {
    EXPECT_FALSE(nettest::parseMultipart(broken, *boundary)) << broken;
  }
  // A boundary is read only from a multipart type.
  EXPECT_FALSE(nettest::multipartBoundary("text/plain; boundary=x"));
}

}  // namespace

namespace {

// Absent, empty and "identity" values, in any case and with spaces, are not a coding. Any other
// value counts, even next to identity.
TEST(HttpFields, AContentCodingIsAnyEncodingButIdentity) {
  const struct {
    std::vector<std::string> values;
    bool coded;
  } cases[] = {{{}, false},      {{""}, false},       {{" Identity "}, false},
               {{"gzip"}, true}, {{"deflate"}, true}, {{"identity", "br"}, true}};
  for (const auto& c : cases) {
    net::HeaderList headers;
    for (const std::string& v : c.values) headers.add("Content-Encoding", v);
    EXPECT_EQ(net::hasContentCoding(headers), c.coded) << ::testing::PrintToString(c.values);
  }
}

}  // namespace
