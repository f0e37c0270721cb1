// The Cloud Files makers and readers against the scripted server: the CDN management
// interface (which Swift has not) and the readers' edge cases.
#include "net/CloudFilesRequest.h"

#include <gtest/gtest.h>

#include "tests/net/NetTestSupport.h"
#include "tests/net/StorageTestSupport.h"

namespace {

using net::CloudFilesCDNRequest;
using net::CloudFilesContainerRequest;
using net::CloudFilesObjectRequest;
using net::CloudFilesRequest;
using nettest::FaultServer;

// SetUp scripts the authentication answer so that the storage and CDN management URLs point back
// at the scripted server, sets the account on game_.client and authenticates, so every test starts
// with token tok-1 and store_ already holding the authentication request.
class CloudFilesScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    // The authentication hands out URLs of the scripted server itself.
    store_.answer("/v1.0", FaultServer::response(204, "",
                                                 "X-Auth-Token: tok-1\r\nX-Storage-Url: " + base() + "/v1/acct\r\n" +
                                                     "X-Cdn-Management-Url: " + base() + "/cdn\r\n"));
    CloudFilesRequest::setAuthenticationHost(game_.client, base());
    CloudFilesRequest::setUsername(game_.client, "rider");
    CloudFilesRequest::setApiKey(game_.client, "key");
    // A null error means authentication succeeded; a failing ASSERT here stops the test before its
    // body runs.
    ASSERT_EQ(CloudFilesRequest::authenticate(game_.client), nullptr);
  }
  std::string base() { return "http://127.0.0.1:" + std::to_string(store_.server().port()); }
  // An ASSERT inside a helper only returns from the helper, so a test that calls run() carries on
  // after a failure.
  static void run(const net::RequestPtr& request) {
    request->startSynchronous();
    ASSERT_EQ(request->error(), nullptr);
  }
  nettest::GameThread game_;
  nettest::ScriptedStore store_;
};

TEST_F(CloudFilesScripted, AuthenticationSendsTheAccountAndKeepsWhatItGets) {
  // The authentication request from SetUp is the first one the store saw.
  const nettest::ReceivedRequest auth = store_.seen().front();
  EXPECT_EQ(auth.method, "GET");
  EXPECT_EQ(auth.header("x-auth-user"), "rider");
  EXPECT_EQ(auth.header("x-auth-key"), "key");
  EXPECT_EQ(CloudFilesRequest::authToken(game_.client), "tok-1");
  EXPECT_EQ(CloudFilesRequest::storageURL(game_.client), base() + "/v1/acct");
  EXPECT_EQ(CloudFilesRequest::cdnManagementURL(game_.client), base() + "/cdn");
}

TEST_F(CloudFilesScripted, CDNRequestsSendWhatTheSettingsSay) {
  struct Case {
    const char* what;
    net::RequestPtr request;
    std::string method, path;
    std::string ttl, enabled;  // "-" when the header must be absent
  };
  // The requests are built here, before their answers are scripted; each answer is registered just
  // before its request runs, and "-" stands for a header that must be missing. A disabled
  // container with ttl 0 sends only the switch as False; the listing escapes the space in its
  // marker as %20.
  const Case cases[] = {
      {"disabled with ttl 0: only the switch",
       CloudFilesCDNRequest::postRequestWithContainer(game_.client, "levels", false, 0), "POST", "/cdn/levels", "-",
       "False"},
      {"enabled with a ttl", CloudFilesCDNRequest::postRequestWithContainer(game_.client, "levels", true, 3600), "POST",
       "/cdn/levels", "3600", "True"},
      {"a plain post", CloudFilesCDNRequest::postRequestWithContainer(game_.client, "levels"), "POST", "/cdn/levels",
       "-", "-"},
      {"put with a ttl", CloudFilesCDNRequest::putRequestWithContainer(game_.client, "levels", 86400), "PUT",
       "/cdn/levels", "86400", "-"},
      {"a listing with options", CloudFilesCDNRequest::listRequestWithLimit(game_.client, 2, "a b", true), "GET",
       "/cdn?format=xml&limit=2&marker=a%20b", "-", "-"},
  };
  for (const Case& c : cases) {
    store_.answer(c.path, FaultServer::response(204, ""));
    run(c.request);
    const nettest::ReceivedRequest sent = store_.last();
    EXPECT_EQ(sent.method, c.method) << c.what;
    EXPECT_EQ(sent.path, c.path) << c.what;
    EXPECT_EQ(sent.header("x-auth-token"), "tok-1") << c.what;
    // A missing header maps to "-" so that absence and value are compared in one check.
    EXPECT_EQ(sent.headers.count("x-ttl") ? sent.header("x-ttl") : "-", c.ttl) << c.what;
    EXPECT_EQ(sent.headers.count("x-cdn-enabled") ? sent.header("x-cdn-enabled") : "-", c.enabled) << c.what;
  }
}

TEST_F(CloudFilesScripted, CDNAnswersAreRead) {
  store_.answer("/cdn/levels", FaultServer::response(204, "",
                                                     "X-Cdn-Enabled: True\r\nX-Cdn-Uri: http://cdn.example/levels\r\n"
                                                     "X-Ttl: 259200\r\n"));
  auto info = CloudFilesCDNRequest::containerInfoRequest(game_.client, "levels");
  run(info);
  // Container info is asked with HEAD, and its answers are read from the X-Cdn-Enabled, X-Cdn-Uri
  // and X-Ttl headers.
  EXPECT_EQ(store_.last().method, "HEAD");
  EXPECT_TRUE(info->cdnEnabled());
  EXPECT_EQ(info->cdnURI(), "http://cdn.example/levels");
  EXPECT_EQ(info->cdnTTL(), 259200);

  // Each element of a container maps to one field; True and False become booleans.
  const std::string listing =
      "<?xml version=\"1.0\"?><account name=\"acct\"><container><name>levels</name><cdn_enabled>True</cdn_enabled>"
      "<ttl>259200</ttl><cdn_url>http://cdn.example/levels</cdn_url><log_retention>False</log_retention>"
      "<referrer_acl>r</referrer_acl><useragent_acl>u</useragent_acl><count>3</count><bytes>99</bytes>"
      "</container></account>";
  store_.answer("/cdn?format=xml", FaultServer::response(200, listing, "Content-Type: application/xml\r\n"));
  auto list = CloudFilesCDNRequest::listRequest(game_.client);
  run(list);
  const auto containers = list->containers();
  ASSERT_TRUE(containers.has_value());
  ASSERT_EQ(containers->size(), 1u);
  const net::CloudFilesContainer& c = containers->front();
  EXPECT_EQ(c.name, "levels");
  EXPECT_TRUE(c.cdnEnabled);
  EXPECT_FALSE(c.logRetention);
  EXPECT_EQ(c.ttl, 259200u);
  EXPECT_EQ(c.cdnURL, "http://cdn.example/levels");
  EXPECT_EQ(c.referrerACL, "r");
  EXPECT_EQ(c.useragentACL, "u");
  EXPECT_EQ(c.count, 3u);
  EXPECT_EQ(c.bytes, 99u);
  // A second call must not parse the body again and double the list.
  EXPECT_EQ(list->containers()->size(), 1u);  // read once, not appended to

  store_.answer("/cdn?format=xml&limit=1", FaultServer::response(200, "<account name=\"acct\"></account>"));
  auto none = CloudFilesCDNRequest::listRequestWithLimit(game_.client, 1, "", false);
  run(none);
  // An account with no containers gives no value at all, not an empty list.
  EXPECT_FALSE(none->containers().has_value());
}

TEST_F(CloudFilesScripted, MakersBuildTheirURLs) {
  const std::string su = base() + "/v1/acct";
  // A limit of 0 and an empty marker leave both out; "&" in a marker is escaped as %26; the object
  // listing carries the path with its slash unescaped and leaves its fifth argument out of the
  // URL; the CDN maker appends its suffix to the management URL.
  const std::pair<net::RequestPtr, std::string> cases[] = {
      {CloudFilesContainerRequest::listRequestWithLimit(game_.client, 0, ""), su + "?format=xml"},
      {CloudFilesContainerRequest::listRequestWithLimit(game_.client, 10, "b&c"),
       su + "?format=xml&limit=10&marker=b%26c"},
      {CloudFilesContainerRequest::storageRequestWithMethod(game_.client, "GET", "?x=1"), su + "?x=1"},
      {CloudFilesObjectRequest::listRequestWithContainer(game_.client, "levels", 5, "m", "ignored", "dir/sub"),
       su + "/levels?format=xml&limit=5&marker=m&path=dir/sub"},
      {CloudFilesObjectRequest::objectInfoRequest(game_.client, "levels", "a/b.plist"), su + "/levels/a/b.plist"},
      {CloudFilesCDNRequest::cdnRequestWithMethod(game_.client, "GET", "?q"), base() + "/cdn?q"},
  };
  for (const auto& [request, url] : cases) {
    ASSERT_TRUE(request->url().has_value()) << url;
    EXPECT_EQ(request->url()->text, url);
  }
}

TEST_F(CloudFilesScripted, AnObjectIsNamedByItsPathAfterTheContainer) {
  // A container named like the account: its name is found after the storage URL's path.
  store_.answer("/v1/acct/acct/dir/x.txt",
                FaultServer::response(200, "body",
                                      "X-Object-Meta-Color: red\r\nContent-Type: text/plain\r\n"
                                      "Last-Modified: Thu, 03 Dec 2026 07:05:09 GMT\r\nETag: e\r\n"));
  // The container and the account are both named "acct", so the URL path holds "acct" twice.
  auto get = CloudFilesObjectRequest::getObjectRequestWithContainer(game_.client, "acct", "dir/x.txt");
  run(get);
  const net::CloudFilesObject o = get->object();
  EXPECT_EQ(o.name, "dir/x.txt");
  // Metadata comes from X-Object-Meta- headers, with the prefix stripped from the key.
  EXPECT_EQ(o.metadata, (std::map<std::string, std::string>{{"Color", "red"}}));
  // The size is the length of the four-byte body "body".
  EXPECT_EQ(o.bytes, 4u);
  EXPECT_EQ(o.hash, "e");
  // The Last-Modified header's date, as seconds since the epoch.
  EXPECT_EQ(o.lastModified, std::chrono::system_clock::from_time_t(1796281509));
}

TEST_F(CloudFilesScripted, ObjectListingsAndDates) {
  const std::string listing =
      "<container name=\"levels\"><object><name>a.plist</name><hash>h1</hash><bytes>12</bytes>"
      "<content_type>text/plain</content_type><last_modified>2026-12-03T07:05:09.250000</last_modified></object>"
      "<object><name>b</name><last_modified>not a date</last_modified></object></container>";
  store_.answer("/v1/acct/levels?format=xml", FaultServer::response(200, listing));
  auto list = CloudFilesObjectRequest::listRequestWithContainer(game_.client, "levels");
  run(list);
  ASSERT_EQ(list->objects().size(), 2u);
  const net::CloudFilesObject& a = list->objects()[0];
  EXPECT_EQ(a.name, "a.plist");
  EXPECT_EQ(a.hash, "h1");
  EXPECT_EQ(a.bytes, 12u);
  EXPECT_EQ(a.contentType, "text/plain");
  ASSERT_TRUE(a.lastModified.has_value());
  // The fractional part .250000 is kept as 250 ms.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(a.lastModified->time_since_epoch()).count(),
            1796281509250LL);
  // A date that cannot be parsed leaves the field empty rather than failing the listing.
  EXPECT_FALSE(list->objects()[1].lastModified.has_value());
  EXPECT_EQ(list->objects().size(), 2u);  // parsed once
}

}  // namespace
