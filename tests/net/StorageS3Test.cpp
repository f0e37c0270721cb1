// The S3 requests against Swift's S3 layer: signed V2, buckets in the Host.
#include <gtest/gtest.h>

#include <fstream>

#include "net/S3Request.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/StorageEnvironment.h"

namespace {

using net::S3BucketRequest;
using net::S3ObjectRequest;
using nettest::swift;

// Each test gets a client that signs with the Swift user and key as the S3 access key and secret.
// There is no cleanup between tests; each test uses a bucket name of its own.
class S3OnSwift : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(swift().running()) << swift().problem();
    game_.client.setResolver(&nettest::loopbackResolve);
    // Only "localhost" and the port are given. Bucket names are put in front of this host, so the
    // resolver set above must map "<bucket>.localhost" to the loopback.
    game_.client.setS3Host("localhost:" + std::to_string(swift().port()));
    game_.client.setS3AccessKey(nettest::SwiftServer::kUser);
    game_.client.setS3SecretAccessKey(nettest::SwiftServer::kKey);
  }
  // Runs a request on this thread; the error's text, or "" when it finished.
  static std::string run(const net::RequestPtr& request) {
    request->startSynchronous();
    const net::ErrorPtr e = request->error();
    return e ? std::to_string(e->code) + " " + e->description : std::string();
  }
  // Gives the response bytes as text. It is used both for object contents and for the service's
  // XML error documents.
  static std::string body(const net::RequestPtr& request) {
    const net::Bytes data = request->responseData();
    return std::string(data.begin(), data.end());
  }
  void makeBucket(const std::string& bucket) {
    ASSERT_EQ(run(S3BucketRequest::PUTRequestWithBucket(game_.client, bucket)), "");
  }
  nettest::GameThread game_;
};

TEST_F(S3OnSwift, ObjectPutGetHeadCopyDelete) {
  makeBucket("rides");
  // The two control bytes check that non-printable bytes survive the round trip. The key below
  // holds a space, so it must also survive encoding into the path.
  const std::string text = "a level's bytes \x01\x02";
  auto put = S3ObjectRequest::PUTRequestForData(game_.client, net::Bytes(text.begin(), text.end()), "rides",
                                                "levels/first ride.plist");
  put->mimeType = "application/x-plist";
  put->accessPolicy = net::kS3AccessPolicyPublicRead;  // a signed x-amz-acl the service accepts
  ASSERT_EQ(run(put), "");
  // An empty run result only says no error was set; the status is checked separately.
  EXPECT_EQ(put->responseStatusCode(), 200);

  auto get = S3ObjectRequest::requestWithBucket(game_.client, "rides", "levels/first ride.plist");
  ASSERT_EQ(run(get), "");
  EXPECT_EQ(body(get), text);
  EXPECT_EQ(get->responseHeaders().get("Content-Type").value_or(""), "application/x-plist");

  auto copy = S3ObjectRequest::COPYRequestFromBucket(game_.client, "rides", "levels/first ride.plist", "rides",
                                                     "copied/ride.plist");
  ASSERT_EQ(run(copy), "");

  auto head = S3ObjectRequest::HEADRequestWithBucket(game_.client, "rides", "copied/ride.plist");
  ASSERT_EQ(run(head), "");
  // The copy reports the same length as the original text, showing the bytes came across under the
  // new key.
  EXPECT_EQ(head->responseHeaders().get("Content-Length").value_or(""), std::to_string(text.size()));

  // A file streamed from disk keeps the type of its name.
  const std::string path = swift().folder() + "/upload.txt";
  std::ofstream(path) << "from a file";
  ASSERT_EQ(run(S3ObjectRequest::PUTRequestForFile(game_.client, path, "rides", "file.txt")), "");
  auto fileBack = S3ObjectRequest::requestWithBucket(game_.client, "rides", "file.txt");
  ASSERT_EQ(run(fileBack), "");
  EXPECT_EQ(body(fileBack), "from a file");
  // No mimeType was set on this request, so "text/plain" can only have come from the ".txt" name.
  EXPECT_EQ(fileBack->responseHeaders().get("Content-Type").value_or(""), "text/plain");

  ASSERT_EQ(run(S3ObjectRequest::DELETERequestWithBucket(game_.client, "rides", "copied/ride.plist")), "");
  // Unlike the Cloud Files requests, a missing key fails with error code 2 and the service's own
  // message.
  EXPECT_EQ(run(S3ObjectRequest::requestWithBucket(game_.client, "rides", "copied/ride.plist")),
            "2 The specified key does not exist.");
}

TEST_F(S3OnSwift, ListingPagesWithPrefixMarkerAndMaxKeys) {
  makeBucket("pages");
  for (const char* key : {"a/1", "a/2", "a/3", "b/1"}) {
    ASSERT_EQ(run(S3ObjectRequest::PUTRequestForData(game_.client, net::Bytes{'x'}, "pages", key)), "");
  }
  auto first = S3BucketRequest::requestWithBucket(game_.client, "pages");
  first->prefix = "a/";
  // Three keys share "a/" and "b/1" is excluded by the prefix. With at most 2 per page, the first
  // page is a/1 and a/2 and is truncated; the second page resumes after a/2 and gets only a/3, not
  // truncated.
  first->maxResultCount = 2;
  ASSERT_EQ(run(first), "");
  ASSERT_EQ(first->objects.size(), 2u);
  EXPECT_EQ(first->objects[0].key, "a/1");
  EXPECT_EQ(first->objects[1].key, "a/2");
  EXPECT_TRUE(first->isTruncated);
  // Each key was stored as the single byte 'x'.
  EXPECT_EQ(first->objects[0].size(), 1u);
  EXPECT_EQ(first->objects[0].bucket, "pages");
  EXPECT_EQ(first->objects[0].ETag, "\"9dd4e461268c8034f5c8564e155c67a6\"");
  // The owner reported is the user whose key signs the requests.
  EXPECT_EQ(first->objects[0].ownerID, nettest::SwiftServer::kUser);
  EXPECT_TRUE(first->objects[0].lastModified.has_value());

  auto second = S3BucketRequest::requestWithBucket(game_.client, "pages");
  second->prefix = "a/";
  second->maxResultCount = 2;
  second->marker = first->objects.back().key;
  ASSERT_EQ(run(second), "");
  ASSERT_EQ(second->objects.size(), 1u);
  EXPECT_EQ(second->objects[0].key, "a/3");
  EXPECT_FALSE(second->isTruncated);

  auto folders = S3BucketRequest::requestWithBucket(game_.client, "pages");
  // With no prefix, "/" rolls every key up to its first segment, leaving the sorted common
  // prefixes "a/" and "b/".
  folders->delimiter = "/";
  ASSERT_EQ(run(folders), "");
  EXPECT_EQ(folders->commonPrefixes, (std::vector<std::string>{"a/", "b/"}));

  // Buckets from other tests may still exist in the account, so only the presence of "pages" is
  // checked.
  auto service = net::S3ServiceRequest::serviceRequest(game_.client);
  ASSERT_EQ(run(service), "");
  EXPECT_EQ(service->ownerID, nettest::SwiftServer::kUser);
  std::vector<std::string> names;
  for (const net::S3Bucket& b : service->buckets) names.push_back(b.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "pages"), names.end());
}

// The store reads a bare "+" in a query as a space: a prefix holding one must still find
// only its own keys, and a key holding one must come back under its own name.
TEST_F(S3OnSwift, APlusInAKeyOrAPrefixIsAPlus) {
  makeBucket("plus");
  // The three keys differ only in the character after "c". If "+" were read as a space, prefix
  // "c+" would find "c d/1" instead of "c+d/1".
  for (const char* key : {"c+d/1", "c d/1", "c/1"}) {
    ASSERT_EQ(run(S3ObjectRequest::PUTRequestForData(game_.client, net::Bytes{'x'}, "plus", key)), "");
  }
  auto listing = S3BucketRequest::requestWithBucket(game_.client, "plus");
  listing->prefix = "c+";
  ASSERT_EQ(run(listing), "");
  ASSERT_EQ(listing->objects.size(), 1u);
  EXPECT_EQ(listing->objects[0].key, "c+d/1");

  auto after = S3BucketRequest::requestWithBucket(game_.client, "plus");
  // In byte order space (0x20) < '+' (0x2B) < '/' (0x2F). So under prefix "c" the keys sort "c
  // d/1", "c+d/1", "c/1", and only "c/1" lies after this marker.
  after->marker = "c+d/1";
  after->prefix = "c";
  ASSERT_EQ(run(after), "");
  ASSERT_EQ(after->objects.size(), 1u);
  EXPECT_EQ(after->objects[0].key, "c/1");

  auto get = S3ObjectRequest::requestWithBucket(game_.client, "plus", "c+d/1");
  ASSERT_EQ(run(get), "");
  EXPECT_EQ(body(get), "x");
}

TEST_F(S3OnSwift, ServiceErrorsFailWithTheirMessage) {
  makeBucket("errors");
  auto wrong = S3ObjectRequest::requestWithBucket(game_.client, "errors", "any");
  // Setting the secret on this one request makes its signature differ from the one the service
  // computes, so it is refused with 403.
  wrong->secretAccessKey = "not the secret";
  const std::string failure = run(wrong);
  EXPECT_EQ(wrong->responseStatusCode(), 403);
  EXPECT_EQ(failure,
            "2 The request signature we calculated does not match the signature you provided. Check your key and "
            "signing method.");
  // The raw XML error document stays readable in the response body alongside the error text.
  EXPECT_NE(body(wrong).find("<Code>SignatureDoesNotMatch</Code>"), std::string::npos);

  auto missing = S3ObjectRequest::requestWithBucket(game_.client, "errors", "not/there");
  EXPECT_EQ(run(missing), "2 The specified key does not exist.");
  EXPECT_NE(body(missing).find("<Code>NoSuchKey</Code>"), std::string::npos);
}

}  // namespace
