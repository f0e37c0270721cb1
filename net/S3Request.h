#pragma once
// Requests to an S3-style storage service: every request is signed with the account's
// access key and secret (HMAC-SHA1 over the canonical text, in Base64) and the service's
// XML error answers become request failures. The service request lists the buckets, the
// bucket request lists, creates or deletes a bucket, the object request gets, puts,
// copies, deletes or inspects one object. Buckets are addressed as a sub-domain of the
// service host; the URL is made just before the request runs, from the fields as they are
// then. The game itself makes none of these: the level server does.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/HTTPRequest.h"

namespace net {

using Date = std::chrono::system_clock::time_point;

class S3Request;
class S3ServiceRequest;
class S3BucketRequest;
class S3ObjectRequest;
using S3ServiceRequestPtr = std::shared_ptr<S3ServiceRequest>;
using S3BucketRequestPtr = std::shared_ptr<S3BucketRequest>;
using S3ObjectRequestPtr = std::shared_ptr<S3ObjectRequest>;

// The canned access policies ("x-amz-acl") and storage classes ("x-amz-storage-class").
inline constexpr const char* kS3AccessPolicyPrivate = "private";
inline constexpr const char* kS3AccessPolicyPublicRead = "public-read";
inline constexpr const char* kS3AccessPolicyPublicReadWrite = "public-read-write";
inline constexpr const char* kS3AccessPolicyAuthenticatedRead = "authenticated-read";
inline constexpr const char* kS3AccessPolicyBucketOwnerRead = "bucket-owner-read";
inline constexpr const char* kS3AccessPolicyBucketOwnerFullControl = "bucket-owner-full-control";
inline constexpr const char* kS3StorageClassStandard = "STANDARD";
inline constexpr const char* kS3StorageClassReducedRedundancy = "REDUCED_REDUNDANCY";

// "Thu, 3 Dec 2026 07:05:09 +0000": the Date header of a signed request.
std::string formatS3RequestDate(Date date);
// "2026-12-03T07:05:09.000Z", as listings give their dates; nullopt for anything else.
std::optional<Date> parseS3ResponseDate(const std::string& text);
// A UTC date from its calendar fields; nullopt when one is out of range.
std::optional<Date> utcDate(int year, int month, int day, int hour, int minute, int second);
// "2026-12-03 07:05:09 +0000", as the records describe their dates.
std::string describeDate(const std::optional<Date>& date);

// A bucket of the account's list.
struct S3Bucket {
  std::string name;
  std::optional<Date> creationDate;
  std::string ownerID, ownerName;

  static S3Bucket bucketWithOwnerID(const std::string& ownerID, const std::string& ownerName);
  std::string description() const;
};

// An object of a bucket listing.
class S3BucketObject {
 public:
  std::string bucket, key;
  std::optional<Date> lastModified;
  std::string ETag;
  std::string ownerID, ownerName;

  static S3BucketObject objectWithBucket(const std::string& bucket);
  std::uint64_t size() const { return size_.load(); }
  void setSize(std::uint64_t size) { size_ = size; }
  S3BucketObject() = default;
  S3BucketObject(const S3BucketObject& other) { *this = other; }
  S3BucketObject& operator=(const S3BucketObject& other);

  S3ObjectRequestPtr GETRequest(Client& client) const;
  S3ObjectRequestPtr PUTRequestWithFile(Client& client, const std::string& path) const;
  S3ObjectRequestPtr DELETERequest(Client& client) const;
  std::string description() const;

 private:
  std::atomic<std::uint64_t> size_{0};
};

class S3Request : public HTTPRequest {
 public:
  std::string accessKey, secretAccessKey;
  std::string requestScheme = "http";
  std::string dateString;  // the Date header; made from the current time when empty
  std::string accessPolicy;

  // The service host of the request's client (`Client::setS3Host`), with ":port" when it
  // is not the scheme's own; tests point it at the loopback. A request without keys of its
  // own signs with its client's.
  std::string S3Host() const;

  void setDate(Date date) { dateString = formatS3RequestDate(date); }

  // ---- the pieces of the signature ----
  // Text of `text` in UTF-8 escaped for the path of a key: only letters, digits, "-", ".",
  // "_" and "/" stay; a leading "/" is added when missing; an empty key gives "/".
  static std::string stringByURLEncodingForS3Path(const std::string& text);
  // A value for the query of a URL: the same escaping, so "&", "=", "+" and "#" in a key
  // or a prefix cannot change what the query says.
  static std::string stringByURLEncodingForS3Query(const std::string& text);
  static std::string HMACSHA1withKey(const std::string& key, const std::string& text);
  // The x-amz-* headers, by name as they are to be sent.
  virtual std::vector<std::pair<std::string, std::string>> S3Headers() const;
  virtual std::string canonicalizedResource() const;
  std::string stringToSignForHeaders(const std::string& canonicalHeaders, const std::string& resource) const;
  // The string to sign of this request as it stands (the Date and, for object uploads,
  // the Content-Type included); the request's headers are left alone.
  std::string stringToSign() const;
  // Makes the URL from the fields; the base request has none.
  virtual void buildURL() {}
  // Reads an XML answer into the request's fields; the failure it tells of (the service's
  // message, or a body that is not XML), nullptr when none. Empty bodies are not read.
  ErrorPtr readResponseXML(const Bytes& body);

 protected:
  S3Request(std::shared_ptr<ClientCore> client, const std::optional<Url>& url);
  void prepareURLAndSignature() override;
  ErrorPtr checkFinishedResponse() override;
  void copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const override;
  RequestPtr makeEmptyCopy() const override;
  // The content type that goes into the signature (and the header); empty for none.
  virtual std::string contentTypeToSign() const { return std::string(); }

  // ---- reading the answer ----
  // Parsing: the text of the element being read and the names of the open ones.
  std::string currentXMLElementContent;
  std::vector<std::string> currentXMLElementStack;
  // What every listing does with an element it does not handle itself.
  void handleCommonEndElement(const std::string& name);
  virtual void didStartElement(const std::string& name) { (void)name; }
  // At the end of an element, before its name is popped off the stack.
  virtual void didEndElement(const std::string& name) { handleCommonEndElement(name); }

 private:
  class Reader;
  ErrorPtr parse_error_;        // the first failure the answer tells of
  bool retry_started_ = false;  // the answer asked for a retry and one was started
};

class S3ServiceRequest : public S3Request {
 public:
  static S3ServiceRequestPtr serviceRequest(Client& client);
  std::string ownerName, ownerID;
  std::vector<S3Bucket> buckets;
  void buildURL() override;

 protected:
  using S3Request::S3Request;
  RequestPtr makeEmptyCopy() const override;
  void didStartElement(const std::string& name) override;
  void didEndElement(const std::string& name) override;

 private:
  std::optional<S3Bucket> current_bucket_;
};

class S3BucketRequest : public S3Request {
 public:
  static S3BucketRequestPtr requestWithBucket(Client& client, const std::string& bucket,
                                              const std::string& subResource = "");
  static S3BucketRequestPtr PUTRequestWithBucket(Client& client, const std::string& bucket);
  static S3BucketRequestPtr DELETERequestWithBucket(Client& client, const std::string& bucket);

  std::string bucket, subResource, prefix, marker, delimiter;
  int maxResultCount = 0;  // sent when above 0
  std::vector<S3BucketObject> objects;
  std::vector<std::string> commonPrefixes;
  bool isTruncated = false;

  void buildURL() override;
  std::string canonicalizedResource() const override;

 protected:
  using S3Request::S3Request;
  RequestPtr makeEmptyCopy() const override;
  void copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const override;
  void didStartElement(const std::string& name) override;
  void didEndElement(const std::string& name) override;

 private:
  std::optional<S3BucketObject> current_object_;
};

class S3ObjectRequest : public S3Request {
 public:
  static S3ObjectRequestPtr requestWithBucket(Client& client, const std::string& bucket, const std::string& key,
                                              const std::string& subResource = "");
  static S3ObjectRequestPtr PUTRequestForData(Client& client, const Bytes& data, const std::string& bucket,
                                              const std::string& key);
  static S3ObjectRequestPtr PUTRequestForFile(Client& client, const std::string& path, const std::string& bucket,
                                              const std::string& key);
  static S3ObjectRequestPtr DELETERequestWithBucket(Client& client, const std::string& bucket, const std::string& key);
  static S3ObjectRequestPtr HEADRequestWithBucket(Client& client, const std::string& bucket, const std::string& key);
  static S3ObjectRequestPtr COPYRequestFromBucket(Client& client, const std::string& sourceBucket,
                                                  const std::string& sourceKey, const std::string& bucket,
                                                  const std::string& key);

  std::string bucket, key, sourceBucket, sourceKey, mimeType, subResource, storageClass;

  void buildURL() override;
  std::string canonicalizedResource() const override;
  std::vector<std::pair<std::string, std::string>> S3Headers() const override;

 protected:
  using S3Request::S3Request;
  RequestPtr makeEmptyCopy() const override;
  void copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const override;
  std::string contentTypeToSign() const override;
};

}  // namespace net
