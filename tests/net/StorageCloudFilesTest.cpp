// The Cloud Files requests against Swift's own interface, authenticated by tempauth.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/CloudFilesRequest.h"
#include "platform/Crypto.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/StorageEnvironment.h"
#include "tests/net/kit/FaultServer.h"

namespace {

using net::CloudFilesContainerRequest;
using net::CloudFilesObjectRequest;
using net::CloudFilesRequest;
using nettest::swift;

// Each test gets its own GameThread whose client is pointed at the shared Swift server and
// authenticated before the test body runs. A server that failed to start stops the test with the
// server's own problem text.
class CloudFilesOnSwift : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(swift().running()) << swift().problem();
    game_.client.setResolver(&nettest::loopbackResolve);
    // tempauth answers the v1.0 exchange under its "/auth" prefix.
    CloudFilesRequest::setAuthenticationHost(game_.client, swift().url("/auth"));
    CloudFilesRequest::setUsername(game_.client, nettest::SwiftServer::kUser);
    CloudFilesRequest::setApiKey(game_.client, nettest::SwiftServer::kKey);
    // authenticate returns null on success, so every test starts with a token and a storage URL
    // already kept on the client.
    ASSERT_EQ(CloudFilesRequest::authenticate(game_.client), nullptr);
  }
  // Runs the request on this thread and reduces its outcome to one string: "<error code>
  // <description>" when an error was set, otherwise only the HTTP status such as "201". One
  // comparison then checks both that no error occurred and which status came back.
  static std::string run(const net::RequestPtr& request) {
    request->startSynchronous();
    const net::ErrorPtr e = request->error();
    return e ? std::to_string(e->code) + " " + e->description : std::to_string(request->responseStatusCode());
  }
  nettest::GameThread game_;
};

TEST_F(CloudFilesOnSwift, AuthenticationKeepsTokenAndURLsAndAFailureKeepsTheOldOnes) {
  const std::string token = CloudFilesRequest::authToken(game_.client);
  // rfind with start position 0 can only match at index 0, so this checks that the token begins
  // with "AUTH_tk".
  EXPECT_EQ(token.rfind("AUTH_tk", 0), 0u) << token;
  EXPECT_EQ(CloudFilesRequest::storageURL(game_.client), swift().storageURL());

  // tempauth refuses a wrong key with a 401 and no token: a failure, and what was kept
  // before stays.
  CloudFilesRequest::setApiKey(game_.client, "wrong");
  const net::ErrorPtr wrong = CloudFilesRequest::authenticate(game_.client);
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->code, net::kAuthenticationErrorType);
  EXPECT_EQ(CloudFilesRequest::authToken(game_.client), token);
  // Nothing listens on this port, so the exchange fails before any HTTP answer; that is reported
  // as a connection failure rather than an authentication error.
  CloudFilesRequest::setAuthenticationHost(game_.client, "http://127.0.0.1:" + std::to_string(nettest::refusedPort()));
  const net::ErrorPtr refused = CloudFilesRequest::authenticate(game_.client);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->code, net::kConnectionFailureErrorType);
  // The storage URL kept from SetUp survives both failed attempts.
  EXPECT_EQ(CloudFilesRequest::storageURL(game_.client), swift().storageURL());
}

TEST_F(CloudFilesOnSwift, ContainersAndObjectsPutListReadDelete) {
  ASSERT_EQ(run(CloudFilesContainerRequest::createContainerRequest(game_.client, "levels")), "201");
  ASSERT_EQ(run(CloudFilesContainerRequest::createContainerRequest(game_.client, "thumbs")), "201");

  // With limit 0 and an empty marker, the URL carries only the format parameter, as the next line
  // checks.
  auto list = CloudFilesContainerRequest::listRequestWithLimit(game_.client, 0, "");
  EXPECT_EQ(list->url()->text, swift().storageURL() + "?format=xml");
  ASSERT_EQ(run(list), "200");
  const auto containers = list->containers();
  ASSERT_TRUE(containers.has_value());
  // The account is the program's: the storage tests that ran before (S3 buckets are
  // containers too) may have left theirs, so ours are looked for among them.
  std::vector<std::string> names;
  for (const auto& c : *containers) names.push_back(c.name);
  // Container names must come back in sorted order, so the marker query below can rely on
  // position.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  const auto levels = std::find(names.begin(), names.end(), "levels");
  ASSERT_NE(levels, names.end());
  // Some name must follow "levels" ("thumbs" sorts after it), or the marker query would have
  // nothing to return.
  ASSERT_NE(std::next(levels), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "thumbs"), names.end());

  // Limit 1 and marker "levels" ask for the single name after "levels". It must equal the one
  // found after it in the full listing, which is "thumbs" unless a leftover container sorts
  // between them.
  auto after = CloudFilesContainerRequest::listRequestWithLimit(game_.client, 1, "levels");
  ASSERT_EQ(run(after), "200");
  ASSERT_TRUE(after->containers().has_value());
  ASSERT_EQ(after->containers()->size(), 1u);
  EXPECT_EQ(after->containers()->front().name, *std::next(levels));

  const std::string text = "ride data";
  auto put = CloudFilesObjectRequest::putObjectRequestWithContainer(
      game_.client, "levels", "user/7.plist", "application/x-plist", net::Bytes(text.begin(), text.end()),
      {{"Color", "red"}}, "");
  ASSERT_EQ(run(put), "201");

  auto account = CloudFilesContainerRequest::accountInfoRequest(game_.client);
  ASSERT_EQ(run(account), "204");
  // The count is compared with the listing taken before the PUT, so it holds only if no container
  // was created or removed in between. Adding an object does not change it.
  EXPECT_EQ(account->containerCount(), static_cast<long long>(names.size()));
  EXPECT_TRUE(account->responseHeaders().has("X-Account-Bytes-Used"));  // counted later by the store

  auto objects = CloudFilesObjectRequest::listRequestWithContainer(game_.client, "levels");
  ASSERT_EQ(run(objects), "200");
  ASSERT_EQ(objects->objects().size(), 1u);
  const net::CloudFilesObject& listed = objects->objects()[0];
  EXPECT_EQ(listed.name, "user/7.plist");
  EXPECT_EQ(listed.bytes, text.size());
  EXPECT_EQ(listed.contentType, "application/x-plist");
  // The listed hash is the MD5 hex of exactly the bytes uploaded.
  EXPECT_EQ(listed.hash, platform::md5Hex(text));
  EXPECT_TRUE(listed.lastModified.has_value());

  auto get = CloudFilesObjectRequest::getObjectRequestWithContainer(game_.client, "levels", "user/7.plist");
  ASSERT_EQ(run(get), "200");
  const net::CloudFilesObject read = get->object();
  EXPECT_EQ(read.name, "user/7.plist");
  EXPECT_EQ(std::string(read.data.begin(), read.data.end()), text);
  EXPECT_EQ(read.bytes, text.size());
  EXPECT_EQ(read.hash, listed.hash);
  // The metadata reads back under the bare name given at PUT, with nothing else added.
  EXPECT_EQ(read.metadata, (std::map<std::string, std::string>{{"Color", "red"}}));
  EXPECT_TRUE(read.lastModified.has_value());

  // POST replaces the object's metadata rather than adding to it: afterwards HEAD shows only Tint,
  // and the Color set by the PUT is gone.
  ASSERT_EQ(run(CloudFilesObjectRequest::postObjectRequestWithContainer(game_.client, "levels", "user/7.plist",
                                                                        {{"Tint", "blue"}})),
            "202");
  auto head = CloudFilesObjectRequest::objectInfoRequest(game_.client, "levels", "user/7.plist");
  ASSERT_EQ(run(head), "200");
  EXPECT_EQ(head->object().metadata, (std::map<std::string, std::string>{{"Tint", "blue"}}));

  auto info = CloudFilesObjectRequest::containerInfoRequest(game_.client, "levels");
  ASSERT_EQ(run(info), "204");
  EXPECT_EQ(info->containerObjectCount(), 1);

  ASSERT_EQ(run(CloudFilesObjectRequest::deleteObjectRequestWithContainer(game_.client, "levels", "user/7.plist")),
            "204");
  // A missing object yields the plain status "404" from run, meaning the request reports it as a
  // status and sets no error.
  EXPECT_EQ(run(CloudFilesObjectRequest::getObjectRequestWithContainer(game_.client, "levels", "user/7.plist")), "404");
  auto empty = CloudFilesObjectRequest::listRequestWithContainer(game_.client, "levels");
  ASSERT_EQ(run(empty), "200");
  EXPECT_TRUE(empty->objects().empty());
  // "levels" is deleted only after its one object is gone and its listing is empty. Removing both
  // containers leaves the account's container list as it was before this test.
  ASSERT_EQ(run(CloudFilesContainerRequest::deleteContainerRequest(game_.client, "levels")), "204");
  ASSERT_EQ(run(CloudFilesContainerRequest::deleteContainerRequest(game_.client, "thumbs")), "204");
}

}  // namespace
