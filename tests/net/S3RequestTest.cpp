// The S3 requests' URLs, canonical text and signatures, and how answers are read, against
// the scripted server (Swift's own exchanges are in the storage program).
#include "net/S3Request.h"

#include "net/CloudFilesRequest.h"
#include "net/NetworkQueue.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "tests/net/NetTestSupport.h"
#include "tests/net/StorageTestSupport.h"

namespace {

using net::S3BucketRequest;
using net::S3ObjectRequest;
using net::S3Request;

// 2026-12-03 07:05:09 UTC.
const net::Date kFixedDate = std::chrono::system_clock::from_time_t(1796281509);

// The signature as Python's own hmac computes it over the text the test wrote itself.
std::string pythonSignature(const std::string& secret, const std::string& text) {
  // The script prints the base64 of an HMAC-SHA1 keyed by its first argument over its second.
  const std::string script =
      "import base64,hashlib,hmac,sys;"
      "print(base64.b64encode(hmac.new(sys.argv[1].encode(),sys.argv[2].encode(),"
      "hashlib.sha1).digest()).decode())";
  // Wraps text in single quotes for the shell; each embedded quote becomes '\'' , so a'b is passed
  // as 'a'\''b' and reaches Python unchanged, newlines included.
  auto quote = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  // popen runs the command through the shell, which is why every argument is quoted.
  FILE* pipe = ::popen(("python3 -c " + quote(script) + " " + quote(secret) + " " + quote(text)).c_str(), "r");
  // Returning a text that is never a base64 signature makes the comparison fail instead of
  // crashing when Python cannot be started.
  if (!pipe) return "no python";
  // A SHA-1 digest is 20 bytes, 28 characters in base64, which fits in the 256-byte line with its
  // newline.
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  std::string out = read ? line : "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class S3Requests : public ::testing::Test {
 protected:
  // With this host, bucket requests are built as "<bucket>.s3.example.com".
  void SetUp() override { client_.setS3Host("s3.example.com"); }
  net::Client client_;
};

TEST_F(S3Requests, URLsAndCanonicalResources) {
  struct Case {
    const char* what;
    std::shared_ptr<S3Request> request;
    std::string url, resource;
  };
  // Creates a listing request for "rides" and lets each case set its options before the request
  // goes into the table.
  auto bucket = [this](auto set) {
    auto r = S3BucketRequest::requestWithBucket(client_, "rides");
    set(*r);
    return r;
  };
  // The key already starts with a slash, so none is added; the tilde is escaped as %7E and "acl"
  // is appended as a sub-resource.
  auto withSub = S3ObjectRequest::requestWithBucket(client_, "rides", "/x~y", "acl");
  const Case cases[] = {
      {"a key without a leading slash gets one, spaces escaped",
       S3ObjectRequest::requestWithBucket(client_, "rides", "levels/a b.plist"),
       "http://rides.s3.example.com/levels/a%20b.plist", "/rides/levels/a%20b.plist"},
      {"no key is the bucket's root", S3ObjectRequest::requestWithBucket(client_, "rides", ""),
       "http://rides.s3.example.com/", "/rides/"},
      {"reserved characters are escaped, the sub-resource follows", withSub, "http://rides.s3.example.com/x%7Ey?acl",
       "/rides/x%7Ey?acl"},
      {"a listing with only a marker", bucket([](S3BucketRequest& r) { r.marker = "b&c d"; }),
       "http://rides.s3.example.com?marker=b%26c%20d", "/rides/"},
      {"every listing option, in order", bucket([](S3BucketRequest& r) {
         r.prefix = "a/";
         r.marker = "a/1";
         r.delimiter = "/";
         // Options appear in a fixed order, prefix, marker, delimiter, max-keys, whatever order
         // they were set in, and slashes in their values stay as they are.
         r.maxResultCount = 2;
       }),
       "http://rides.s3.example.com?prefix=a/&marker=a/1&delimiter=/&max-keys=2", "/rides/"},
      {"a plus in a prefix or marker is escaped, or the store would read a space", bucket([](S3BucketRequest& r) {
         r.prefix = "c+d/";
         // "c+d/1+2" becomes "c%2Bd/1%2B2".
         r.marker = "c+d/1+2";
       }),
       "http://rides.s3.example.com?prefix=c%2Bd/&marker=c%2Bd/1%2B2", "/rides/"},
      {"a sub-resource with options", bucket([](S3BucketRequest& r) {
         // The sub-resource comes first after "/?", the options follow after "&", and the
         // canonical resource keeps only the sub-resource.
         r.subResource = "acl";
         r.prefix = "p";
       }),
       "http://rides.s3.example.com/?acl&prefix=p", "/rides/?acl"},
      {"the account's bucket list", net::S3ServiceRequest::serviceRequest(client_), "http://s3.example.com", "/"},
  };
  for (const Case& c : cases) {
    // Each URL is built explicitly before it and the canonical resource are read.
    c.request->buildURL();
    ASSERT_TRUE(c.request->url().has_value()) << c.what;
    EXPECT_EQ(c.request->url()->text, c.url) << c.what;
    EXPECT_EQ(c.request->canonicalizedResource(), c.resource) << c.what;
  }
}

TEST_F(S3Requests, CopiesAndHeadRequestsKeepWhatTheRequestIsAbout) {
  auto get = S3ObjectRequest::requestWithBucket(client_, "rides", "a.plist");
  get->accessKey = "AK";
  get->secretAccessKey = "SK";
  get->accessPolicy = net::kS3AccessPolicyPrivate;
  get->mimeType = "text/plain";
  const auto copy = std::dynamic_pointer_cast<S3ObjectRequest>(get->copy());
  const auto head = std::dynamic_pointer_cast<S3ObjectRequest>(get->HEADRequest());
  // Both the copy and the HEAD twin keep the bucket, the key and both keys.
  for (const auto& made : {copy, head}) {
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->bucket, "rides");
    EXPECT_EQ(made->key, "a.plist");
    EXPECT_EQ(made->accessKey, "AK");
    EXPECT_EQ(made->secretAccessKey, "SK");
  }
  // Only the copy is checked for access policy and MIME type; the copy stays a GET while the twin
  // becomes a HEAD.
  EXPECT_EQ(copy->accessPolicy, "private");
  EXPECT_EQ(copy->mimeType, "text/plain");
  EXPECT_EQ(copy->requestMethod(), "GET");
  EXPECT_EQ(head->requestMethod(), "HEAD");

  auto list = S3BucketRequest::requestWithBucket(client_, "rides");
  list->prefix = "p";
  list->maxResultCount = 3;
  // A listing's copy keeps its options.
  const auto listCopy = std::dynamic_pointer_cast<S3BucketRequest>(list->copy());
  ASSERT_NE(listCopy, nullptr);
  EXPECT_EQ(listCopy->prefix, "p");
  EXPECT_EQ(listCopy->maxResultCount, 3);
  // A new object request starts with a 20 s persistent-connection time-out; load() reads the
  // atomic field.
  EXPECT_EQ(S3ObjectRequest::requestWithBucket(client_, "b", "k")->persistentConnectionTimeoutSeconds.load(), 20.0);
}

TEST_F(S3Requests, StringsToSignMatchAnIndependentSignature) {
  // The day of the month is not zero-padded, and the zone is written as +0000.
  const std::string date = "Thu, 3 Dec 2026 07:05:09 +0000";
  EXPECT_EQ(net::formatS3RequestDate(kFixedDate), date);

  auto put = S3ObjectRequest::PUTRequestForData(client_, net::Bytes{'x'}, "rides", "levels/a b.plist");
  put->mimeType = "text/plain";
  put->storageClass = net::kS3StorageClassReducedRedundancy;
  put->accessPolicy = net::kS3AccessPolicyPublicRead;
  // A copy has no content type; its source is "<bucket>/<key>" with the space in the key escaped
  // as %20.
  auto copy = S3ObjectRequest::COPYRequestFromBucket(client_, "src", "a b", "rides", "copy");
  // With no MIME type set, a PUT signs application/octet-stream.
  auto untyped = S3ObjectRequest::PUTRequestForData(client_, net::Bytes{'x'}, "rides", "raw");
  auto list = S3BucketRequest::requestWithBucket(client_, "rides");
  list->maxResultCount = 5;
  // Each expected text is the method, an empty MD5 line, the content type, the date, any x-amz
  // headers, then the canonical resource, all joined by newlines.
  const std::pair<std::shared_ptr<S3Request>, std::string> cases[] = {
      // Two Amazon headers, signed in the order of their lower-cased names.
      {put, "PUT\n\ntext/plain\n" + date +
                "\nx-amz-acl:public-read\nx-amz-storage-class:REDUCED_REDUNDANCY\n/rides/levels/a%20b.plist"},
      {copy, "PUT\n\n\n" + date + "\nx-amz-copy-source:src/a%20b\n/rides/copy"},
      {untyped, "PUT\n\napplication/octet-stream\n" + date + "\n/rides/raw"},
      {list, "GET\n\n\n" + date + "\n/rides/"},
  };
  const std::string secret = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
  for (const auto& [request, expected] : cases) {
    // A fixed date makes the expected text the same on every run.
    request->setDate(kFixedDate);
    EXPECT_EQ(request->stringToSign(), expected);
    // The text and the HMAC are checked separately, so a wrong text and a wrong signature show up
    // as different failures.
    EXPECT_EQ(S3Request::HMACSHA1withKey(secret, expected), pythonSignature(secret, expected)) << expected;
  }
}

// "localhost" and "<bucket>.localhost" are the loopback: the bucket travels in the Host.
net::ResolveResult loopback(const std::string&, std::uint16_t port) {
  // Any host name resolves to the loopback at the asked port; only the address list is filled in.
  net::ResolveResult result;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  net::SocketAddress address;
  // The sockaddr_in is copied byte for byte into the address storage, and length records how much
  // of it is used.
  std::memcpy(&address.storage, &a, sizeof a);
  address.length = sizeof a;
  result.addresses.push_back(address);
  return result;
}

class S3Exchanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests to "<bucket>.localhost" reach the scripted store, while the Host header still
    // carries the bucket.
    game_.client.setResolver(&loopback);
    game_.client.setS3Host("localhost:" + std::to_string(store_.server().port()));
    game_.client.setS3AccessKey("AKID");
    game_.client.setS3SecretAccessKey("secret");
  }
  // Runs the request synchronously and returns "finished" or "<code> <description>", so each case
  // compares a single string.
  static std::string run(const net::RequestPtr& request) {
    request->startSynchronous();
    const net::ErrorPtr e = request->error();
    return e ? std::to_string(e->code) + " " + e->description : "finished";
  }
  nettest::GameThread game_;
  nettest::ScriptedStore store_;
};

TEST_F(S3Exchanges, ASignedUploadGoesToTheBucketsHost) {
  // The store is keyed by path alone; the bucket is not in the path, because it travels in the
  // Host.
  store_.answer("/levels/a%20b.plist", nettest::FaultServer::response(200, ""));
  auto put = S3ObjectRequest::PUTRequestForData(game_.client, net::Bytes{'h', 'i'}, "rides", "levels/a b.plist");
  put->accessPolicy = net::kS3AccessPolicyPublicRead;
  put->setDate(kFixedDate);
  ASSERT_EQ(run(put), "finished");
  const nettest::ReceivedRequest sent = store_.last();
  EXPECT_EQ(sent.method, "PUT");
  EXPECT_EQ(sent.path, "/levels/a%20b.plist");
  EXPECT_EQ(sent.header("host"), "rides.localhost:" + std::to_string(store_.server().port()));
  EXPECT_EQ(sent.header("date"), "Thu, 3 Dec 2026 07:05:09 +0000");
  // No MIME type was set, so the upload is sent as application/octet-stream, the same type the
  // signed text uses.
  EXPECT_EQ(sent.header("content-type"), "application/octet-stream");
  EXPECT_EQ(sent.header("x-amz-acl"), "public-read");
  EXPECT_EQ(sent.body, "hi");
  // The string to sign is written out by hand here, so the header is checked against a signature
  // that does not use the client's own string building.
  const std::string signature =
      pythonSignature("secret",
                      "PUT\n\napplication/octet-stream\nThu, 3 Dec 2026 07:05:09 +0000\nx-amz-acl:public-read\n"
                      "/rides/levels/a%20b.plist");
  EXPECT_EQ(sent.header("authorization"), "AWS AKID:" + signature);
}

TEST_F(S3Exchanges, AnswersAreReadOnlyWhenTheyAreXML) {
  const std::string error =
      "<?xml version='1.0'?><Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>";
  struct Case {
    const char* what;
    std::string answer;
    std::string outcome;
  };
  // Only an answer typed application/xml is parsed: a 403 typed text/xml finishes, and an empty
  // XML answer finishes too.
  const Case cases[] = {
      {"a 403 with an XML error fails with the service's message",
       nettest::FaultServer::response(403, error, "Content-Type: application/xml\r\n"), "2 Access Denied"},
      {"broken XML",
       nettest::FaultServer::response(200, "<ListBucketResult><Name>x</Nam", "Content-Type: application/xml\r\n"),
       "1 Parsing the resposnse failed"},
      {"another type is left alone", nettest::FaultServer::response(403, error, "Content-Type: text/xml\r\n"),
       "finished"},
      {"an empty XML answer", nettest::FaultServer::response(200, "", "Content-Type: application/xml\r\n"), "finished"},
  };
  for (const Case& c : cases) {
    store_.answer("/key", c.answer);
    auto get = S3ObjectRequest::requestWithBucket(game_.client, "rides", "key");
    EXPECT_EQ(run(get), c.outcome) << c.what;
    // Outcomes starting with code 1 are parse failures; those must carry the XML parser's error
    // underneath.
    if (c.outcome[0] == '1') {
      ASSERT_NE(get->error()->underlying, nullptr);
      EXPECT_EQ(get->error()->underlying->domain, "NSXMLParserErrorDomain");
    }
  }
}

TEST_F(S3Exchanges, ListingsFillTheirRecords) {
  const std::string listing =
      "<ListBucketResult><Name>rides</Name><Prefix>a/</Prefix><IsTruncated>true</IsTruncated>"
      "<Contents><Key>a/1</Key><LastModified>2026-12-03T07:05:09.000Z</LastModified><ETag>\"e1\"</ETag>"
      "<Size>5000000000</Size><Owner><ID>o1</ID><DisplayName>Owner</DisplayName></Owner></Contents>"
      "<CommonPrefixes><Prefix>a/b/</Prefix></CommonPrefixes></ListBucketResult>";
  // The listing's path carries its query, so the store is keyed with it.
  store_.answer("/?prefix=a/", nettest::FaultServer::response(200, listing, "Content-Type: application/xml\r\n"));
  auto list = S3BucketRequest::requestWithBucket(game_.client, "rides");
  list->prefix = "a/";
  ASSERT_EQ(run(list), "finished");
  EXPECT_TRUE(list->isTruncated);
  EXPECT_EQ(list->commonPrefixes, std::vector<std::string>{"a/b/"});  // the top-level Prefix is not one
  ASSERT_EQ(list->objects.size(), 1u);
  // The size, 5000000000, is above the 32-bit range and comes through whole.
  EXPECT_EQ(list->objects[0].description(),
            "Key: a/1 lastModified: 2026-12-03 07:05:09 +0000 ETag: \"e1\" size: 5000000000 ownerID: o1 "
            "ownerName: Owner");

  const std::string buckets =
      "<ListAllMyBucketsResult><Owner><ID>o1</ID><DisplayName>Owner</DisplayName></Owner><Buckets>"
      "<Bucket><Name>rides</Name><CreationDate>2026-12-03T07:05:09.000Z</CreationDate></Bucket>"
      "<Bucket><Name>odd</Name><CreationDate>2026-12-03T07:05:09.123Z</CreationDate></Bucket>"
      "</Buckets></ListAllMyBucketsResult>";
  store_.answer("/", nettest::FaultServer::response(200, buckets, "Content-Type: application/xml\r\n"));
  auto service = net::S3ServiceRequest::serviceRequest(game_.client);
  ASSERT_EQ(run(service), "finished");
  // A service request has no bucket, so its Host is the bare store host.
  EXPECT_EQ(store_.last().header("host"), "localhost:" + std::to_string(store_.server().port()));
  ASSERT_EQ(service->buckets.size(), 2u);
  // The owner in each bucket's description comes from the single Owner at the top of the answer.
  EXPECT_EQ(service->buckets[0].description(),
            "Name: rides creationDate: 2026-12-03 07:05:09 +0000 ownerID: o1 ownerName: Owner");
  // Only the service's own date form is read.
  EXPECT_FALSE(service->buckets[1].creationDate.has_value());
}

}  // namespace

// "RequestTimeout" is the service saying the request was not whole in time: it is sent once
// more on a new connection; a second time out fails the request with the service's message.
TEST_F(S3Exchanges, ARequestTimeoutIsRetriedOnceOnANewConnection) {
  const std::string timeout =
      "<?xml version='1.0'?><Error><Code>RequestTimeout</Code>"
      "<Message>Your socket connection to the server was not read from or written to within the timeout "
      "period.</Message></Error>";
  // A 400 whose XML code is RequestTimeout.
  const std::string timeoutAnswer = nettest::FaultServer::response(400, timeout, "Content-Type: application/xml\r\n");
  struct Case {
    const char* what;
    int timeouts;  // answers that time out before the good one
    std::string outcome;
    int requests;
  };
  // A single retry is the limit: two time-outs still make only two requests and fail with code 2
  // and the service's message.
  const Case cases[] = {
      {"one time out, then the answer", 1, "finished", 2},
      {"a time out on the retry too", 2,
       "2 Your socket connection to the server was not read from or written to within the timeout period.", 2},
      {"no time out", 0, "finished", 1},
  };
  for (const Case& c : cases) {
    // Shared by every connection, so the time-outs are counted across the whole case, not per
    // connection.
    std::atomic<int> answered{0};
    // Every connection may carry several requests: the retry must come on a new one.
    nettest::FaultServer server([&](nettest::FaultConnection& connection) {
      // Each connection keeps answering for as long as requests arrive on it; a failed send ends
      // the handler.
      while (auto request = connection.readRequest()) {
        const bool timesOut = answered++ < c.timeouts;
        if (!connection.send(timesOut ? timeoutAnswer : nettest::FaultServer::response(200, "level"))) return;
      }
    });
    // Points the client at this case's own server instead of the fixture's store.
    game_.client.setS3Host("localhost:" + std::to_string(server.port()));
    auto get = S3ObjectRequest::requestWithBucket(game_.client, "rides", "key");
    EXPECT_EQ(run(get), c.outcome) << c.what;
    EXPECT_EQ(server.requests(), c.requests) << c.what;
    // Requests equal connections, so each request, the retry included, went out on its own
    // connection.
    EXPECT_EQ(server.connections(), c.requests) << c.what;
    EXPECT_EQ(get->retryCount(), c.requests - 1) << c.what;
    if (c.outcome == "finished") {
      EXPECT_EQ(get->responseString(), "level") << c.what;
    }
  }
}

// On a queue with accurate progress an object's size is learnt first by its HEAD twin: the
// twin is an object request of its own, for the same bucket and key, signed with the same
// keys, and it carries the client certificate the request would show.
TEST_F(S3Exchanges, AGetOnAQueueWithAccurateProgressIsMeasuredByItsObjectsHead) {
  // A 3000-byte body whose size the queue should learn before the GET.
  const std::string level(3000, 'l');
  // The scripted store sends the body to the HEAD as well: no connection is kept after it.
  store_.answer("/a.plist", nettest::FaultServer::response(200, level, "Connection: close\r\n"));
  auto get = S3ObjectRequest::requestWithBucket(game_.client, "rides", "a.plist");
  get->clientCertificateIdentity = net::TlsIdentity{"rider.pem", "rider.key"};
  get->clientCertificates = {"chain.pem"};
  const net::RequestPtr asRequest = get;
  // HEADRequest is called through the base pointer, and the cast back shows that the twin is an S3
  // object request in its own right.
  const auto twin = std::dynamic_pointer_cast<S3ObjectRequest>(asRequest->HEADRequest());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->bucket, "rides");
  EXPECT_EQ(twin->key, "a.plist");
  EXPECT_EQ(twin->requestMethod(), "HEAD");
  EXPECT_EQ(twin->clientCertificateIdentity, get->clientCertificateIdentity);
  EXPECT_EQ(twin->clientCertificates, get->clientCertificates);
  // Identity and certificates are cleared before the queue runs; only their copying into the twin
  // is checked.
  get->clientCertificateIdentity.reset();
  get->clientCertificates.clear();

  auto queue = net::NetworkQueue::queue();
  // Accurate progress makes the queue send the HEAD twin first to learn the size.
  queue->showAccurateProgress = true;
  struct Listener : net::NetworkQueueDelegate {
    int done = 0;
    void allDone(net::NetworkQueue&) { ++done; }
  } listener;
  queue->delegate = &listener;
  queue->queueDidFinishSelector = net::queueSelector(&Listener::allDone);
  queue->addOperation(get);
  queue->go();
  // The loop runs until the queue reports that it has finished.
  ASSERT_TRUE(game_.drainUntil([&] { return listener.done > 0; }));
  ASSERT_EQ(get->error(), nullptr) << get->error()->description;
  EXPECT_EQ(get->responseString(), level);
  // The queue's total equals the 3000 bytes that the HEAD reported.
  EXPECT_EQ(queue->totalBytesToDownload(), level.size());
  const std::vector<nettest::ReceivedRequest> seen = store_.seen();
  ASSERT_EQ(seen.size(), 2u);
  // The HEAD came first and the GET second, both signed with AKID for the same path and Host.
  EXPECT_EQ(seen[0].method, "HEAD");
  EXPECT_EQ(seen[1].method, "GET");
  for (const auto& sent : seen) {
    EXPECT_EQ(sent.path, "/a.plist") << sent.method;
    EXPECT_EQ(sent.header("host"), "rides.localhost:" + std::to_string(store_.server().port())) << sent.method;
    // rfind with position 0 is a starts-with test on the signature header.
    EXPECT_EQ(sent.header("authorization").rfind("AWS AKID:", 0), 0u) << sent.method;
  }
}

// The dates of a listing come from the server: a year the clock cannot hold (it counts
// nanoseconds from 1970, about 292 years either way) is no date, never an overflow.
TEST(S3Dates, OnlyYearsTheClockHoldsAreDates) {
  struct Case {
    const char* text;
    const char* read;  // describeDate of what parseS3ResponseDate gives
  };
  // Cases sit on both sides of each end of the range the clock can hold, plus far-off and
  // year-zero texts, which all give "(null)".
  const Case cases[] = {
      {"2026-12-03T07:05:09.000Z", "2026-12-03 07:05:09 +0000"},
      {"1970-01-01T00:00:00.000Z", "1970-01-01 00:00:00 +0000"},
      {"1678-01-01T00:00:00.000Z", "1678-01-01 00:00:00 +0000"},
      {"2261-12-31T23:59:59.000Z", "2261-12-31 23:59:59 +0000"},
      {"-999-01-01T00:00:00.000Z", "(null)"},
      {"0001-01-01T00:00:00.000Z", "(null)"},
      {"1677-01-01T00:00:00.000Z", "(null)"},
      {"2263-01-01T00:00:00.000Z", "(null)"},
      {"9999-12-31T23:59:59.000Z", "(null)"},
  };
  for (const Case& c : cases) {
    // describeDate renders an empty result as "(null)".
    EXPECT_EQ(net::describeDate(net::parseS3ResponseDate(c.text)), c.read) << c.text;
  }
  // The Cloud Files reader refuses year zero in the same way, and reads an ordinary timestamp with
  // six fractional digits.
  EXPECT_EQ(net::describeDate(net::CloudFilesRequest::dateFromString("0000-01-01T00:00:00.000000")), "(null)");
  EXPECT_EQ(net::describeDate(net::CloudFilesRequest::dateFromString("2026-12-03T07:05:09.000000")),
            "2026-12-03 07:05:09 +0000");
}
