/*
 * Builds, signs and reads requests to the storage service's REST interface, for the service's
 * bucket list, a bucket's contents and single objects. Before sending, each request builds its URL
 * when it has none. It borrows the client's account keys when its own are empty and stamps a date.
 * It then signs a text made of method, content type, date, sorted x-amz headers and a canonical
 * resource with HMAC-SHA1. Subclasses differ only in URL, resource, extra headers and which XML
 * elements they collect. Answers typed application/xml go through a Reader that hands each
 * element's end to didEndElement, and shared Message/Code handling there turns the service's error
 * into a failure or a retry.
 */
#include "net/S3Request.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "net/Client.h"
#include "net/FormDataRequest.h"
#include "net/RequestShared.h"
#include "platform/Crypto.h"
#include "platform/Xml.h"

namespace net {

namespace {

// These are fixed English names indexed by tm_wday and tm_mon, so the formatted date does not
// follow the process locale.
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string lowerCased(std::string text) {
  // Each char is cast to unsigned char first, because tolower is defined only for values an
  // unsigned char can hold, or EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Letters, digits and "-._" stay, "/" too when `keepSlash`; every other byte goes as %XX
// (the form encoding, segment by segment).
std::string escapeKeepingUnreserved(const std::string& text, bool keepSlash) {
  // With slashes kept, each segment is encoded on its own and the slashes are put back. For "a/b"
  // the result is encodeURL("a") + "/" + encodeURL("b").
  if (!keepSlash) return FormDataRequest::encodeURL(text);
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    out +=
        FormDataRequest::encodeURL(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

}  // namespace

// ---- dates ----
// Formatted and read by hand, in UTC, whatever the process's locale: no formatter object
// is shared between threads, so signing on the network thread needs no lock.

std::string formatS3RequestDate(Date date) {
  // gmtime_r is reentrant and gives UTC. The day of month is printed without a leading zero, and
  // the modulo keeps both table indexes in range.
  const std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d +0000", kWeekdays[tm.tm_wday % 7], tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::optional<Date> parseS3ResponseDate(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // Only the exact 24-character form YYYY-MM-DDTHH:MM:SS.000Z passes. With other milliseconds the
  // literal ".000Z" fails, %n never stores, used stays 0 and the text is rejected.
  if (text.size() != 24 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.000Z%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 24) {
    return std::nullopt;
  }
  return utcDate(y, mo, d, h, mi, s);
}

std::optional<Date> utcDate(int year, int month, int day, int hour, int minute, int second) {
  // The day is only checked against 31, and a second of 60 is accepted. timegm carries any
  // overflow into the next month or minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC, unlike mktime, which applies the local zone.
  const std::time_t t = timegm(&tm);
  // A listing's date comes from the server: the clock counts nanoseconds and so holds only
  // the years 1678 to 2261; a year 0001 or 9999 would overflow it. Such a date is no date.
  constexpr auto kReach = std::chrono::duration_cast<std::chrono::seconds>(Date::duration::max()).count() - 1;
  if (t > kReach || t < -kReach) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

std::string describeDate(const std::optional<Date>& date) {
  // A missing date prints as "(null)".
  if (!date) return "(null)";
  const std::time_t t = std::chrono::system_clock::to_time_t(*date);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
  return text;
}

// ---- records ----

S3Bucket S3Bucket::bucketWithOwnerID(const std::string& ownerID, const std::string& ownerName) {
  S3Bucket bucket;
  bucket.ownerID = ownerID;
  bucket.ownerName = ownerName;
  return bucket;
}

std::string S3Bucket::description() const {
  return "Name: " + name + " creationDate: " + describeDate(creationDate) + " ownerID: " + ownerID +
         " ownerName: " + ownerName;
}

S3BucketObject S3BucketObject::objectWithBucket(const std::string& bucket) {
  S3BucketObject object;
  object.bucket = bucket;
  return object;
}

// Copying is written out by hand because size_ is atomic and cannot be copied implicitly. Its
// value is loaded and stored instead.
S3BucketObject& S3BucketObject::operator=(const S3BucketObject& other) {
  if (this == &other) return *this;
  bucket = other.bucket;
  key = other.key;
  lastModified = other.lastModified;
  ETag = other.ETag;
  ownerID = other.ownerID;
  ownerName = other.ownerName;
  size_ = other.size_.load();
  return *this;
}

S3ObjectRequestPtr S3BucketObject::GETRequest(Client& client) const {
  return S3ObjectRequest::requestWithBucket(client, bucket, key);
}

S3ObjectRequestPtr S3BucketObject::PUTRequestWithFile(Client& client, const std::string& path) const {
  return S3ObjectRequest::PUTRequestForFile(client, path, bucket, key);
}

S3ObjectRequestPtr S3BucketObject::DELETERequest(Client& client) const {
  // DELETE reuses the plain object request and only changes the method.
  S3ObjectRequestPtr request = S3ObjectRequest::requestWithBucket(client, bucket, key);
  request->setRequestMethod("DELETE");
  return request;
}

std::string S3BucketObject::description() const {
  return "Key: " + key + " lastModified: " + describeDate(lastModified) + " ETag: " + ETag +
         " size: " + std::to_string(size()) + " ownerID: " + ownerID + " ownerName: " + ownerName;
}

// ---- the base request ----

S3Request::S3Request(std::shared_ptr<ClientCore> client, const std::optional<Url>& url)
    : HTTPRequest(std::move(client), url) {
  // The service drops idle connections sooner than most servers.
  persistentConnectionTimeoutSeconds = 20.0;
  // Every subclass's buildURL starts with this scheme, and copyFieldsTo passes it on to copies.
  requestScheme = "http";
}

// The copy keeps only the client core and URL; copyFieldsTo fills in the rest.
RequestPtr S3Request::makeEmptyCopy() const { return RequestPtr(new S3Request(clientCoreHandle(), url())); }

std::string S3Request::S3Host() const {
  const StorageAccounts& accounts = clientCore().accounts;
  std::lock_guard<std::mutex> lock(accounts.s3_lock);
  return accounts.s3_host;
}

std::string S3Request::stringByURLEncodingForS3Path(const std::string& text) {
  std::string escaped = escapeKeepingUnreserved(text, true);
  // A key without a leading slash gets one, so "photos/cat.png" becomes "/photos/cat.png".
  if (escaped.empty() || escaped.front() != '/') escaped.insert(escaped.begin(), '/');
  return escaped;
}

std::string S3Request::stringByURLEncodingForS3Query(const std::string& text) {
  // Slashes stay unescaped in query values too, so a prefix "a/" is sent as "a/".
  return escapeKeepingUnreserved(text, true);
}

std::string S3Request::HMACSHA1withKey(const std::string& key, const std::string& text) {
  return platform::hmacSha1Base64(key, text);
}

std::vector<std::pair<std::string, std::string>> S3Request::S3Headers() const {
  std::vector<std::pair<std::string, std::string>> headers;
  // The access policy header is added only when a policy is set.
  if (!accessPolicy.empty()) headers.emplace_back("x-amz-acl", accessPolicy);
  return headers;
}

// The service's bucket list signs the bare root.
std::string S3Request::canonicalizedResource() const { return "/"; }

// The layout is method, an empty digest line, the content type line (empty unless a PUT has one),
// the date, the canonical headers and the resource. A bucket GET signs "GET\n\n\n" + date + "\n" +
// "/photos/".
std::string S3Request::stringToSignForHeaders(const std::string& canonicalHeaders, const std::string& resource) const {
  if (requestMethod() == "PUT" && !contentTypeToSign().empty()) {
    return "PUT\n\n" + contentTypeToSign() + "\n" + dateString + "\n" + canonicalHeaders + resource;
  }
  return requestMethod() + "\n\n\n" + dateString + "\n" + canonicalHeaders + resource;
}

namespace {

// The x-amz headers in the order of their lower-cased names, one "name:value\n" each.
std::string canonicalHeaderText(std::vector<std::pair<std::string, std::string>> headers) {
  // A multimap keeps duplicate names apart, and values are neither trimmed nor merged.
  // X-Amz-Storage-Class and x-amz-acl come out as "x-amz-acl:…\nx-amz-storage-class:…\n".
  std::multimap<std::string, std::string> sorted;
  for (auto& [name, value] : headers) sorted.emplace(lowerCased(name), value);
  std::string text;
  for (const auto& [name, value] : sorted) text += name + ":" + value + "\n";
  return text;
}

}  // namespace

std::string S3Request::stringToSign() const {
  return stringToSignForHeaders(canonicalHeaderText(S3Headers()), canonicalizedResource());
}

// The order matters. The URL and keys must be in place before signing. The Date header and the
// x-amz and content type headers are added from the same values that stringToSign reads, so what
// is sent matches what is signed. A date that is already set is kept.
void S3Request::prepareURLAndSignature() {
  if (!url()) buildURL();
  if (accessKey.empty() || secretAccessKey.empty()) {
    if (accessKey.empty() || secretAccessKey.empty()) {
      const StorageAccounts& accounts = clientCore().accounts;
      // The account lock is held only while keys are copied. Keys set on the request itself win.
      std::lock_guard<std::mutex> lock(accounts.s3_lock);
      if (accessKey.empty()) accessKey = accounts.s3_access_key;
      if (secretAccessKey.empty()) secretAccessKey = accounts.s3_secret_key;
    }
  }
  if (dateString.empty()) setDate(std::chrono::system_clock::now());
  addRequestHeader("Date", dateString);
  for (const auto& [name, value] : S3Headers()) addRequestHeader(name, value);
  const std::string contentType = contentTypeToSign();
  if (requestMethod() == "PUT" && !contentType.empty()) addRequestHeader("Content-Type", contentType);
  const std::string signature = HMACSHA1withKey(secretAccessKey, stringToSign());
  addRequestHeader("Authorization", "AWS " + accessKey + ":" + signature);
}

void S3Request::copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const {
  HTTPRequest::copyFieldsTo(copy, purpose);
  // The copy is always created by the same subclass's makeEmptyCopy, which is what makes this cast
  // hold.
  auto& c = static_cast<S3Request&>(copy);
  // A HEAD twin is signed with the same keys for, and sent to, the same service.
  c.accessKey = accessKey;
  c.secretAccessKey = secretAccessKey;
  c.requestScheme = requestScheme;
  if (purpose == CopyPurpose::kHeadTwin) return;
  // A HEAD twin goes without the access policy.
  c.accessPolicy = accessPolicy;
}

// ---- the answer ----

class S3Request::Reader : public platform::XmlHandler {
 public:
  explicit Reader(S3Request& request) : request_(request) {}
  void xmlStartElement(const std::string& name, const platform::XmlAttributes&) override {
    // Content is cleared at every start. For an element with children, the text seen at its end is
    // only what followed the start of its last child, so only leaf elements carry their own text.
    request_.currentXMLElementContent.clear();
    request_.currentXMLElementStack.push_back(name);
    request_.didStartElement(name);
  }
  void xmlCharacters(std::string_view text) override { request_.currentXMLElementContent.append(text); }
  void xmlEndElement(const std::string& name) override {
    request_.didEndElement(name);
    if (!request_.currentXMLElementStack.empty()) request_.currentXMLElementStack.pop_back();
    // Once a retry has begun, parsing stops after the element that started it.
    if (request_.retry_started_ && parser_) parser_->stop();
  }
  void setParser(platform::XmlParser* parser) { parser_ = parser; }

 private:
  S3Request& request_;
  platform::XmlParser* parser_ = nullptr;
};

void S3Request::handleCommonEndElement(const std::string& name) {
  if (name == "Message") {
    // The service's own words become the failure; the first one told is kept.
    if (!parse_error_) parse_error_ = requestError(kRequestTimedOutErrorType, currentXMLElementContent);
  }
  // The service closed the connection's turn before the request was whole: sent once more on
  // a new connection, the rest of this answer (its message) is not read. A second time out,
  // or one the request cannot retry, goes on to fail with the message that follows.
  if (name == "Code" && currentXMLElementContent == "RequestTimeout" && retryUsingNewConnection()) {
    // The flag is set only when retryUsingNewConnection accepted the retry.
    retry_started_ = true;
  }
}

ErrorPtr S3Request::readResponseXML(const Bytes& data) {
  // Both fields are reset for each answer, so a retried request starts clean. An empty body yields
  // no error.
  parse_error_ = nullptr;
  retry_started_ = false;
  if (data.empty()) return nullptr;
  currentXMLElementStack.clear();
  Reader reader(*this);
  platform::XmlParser parser(reader);
  reader.setParser(&parser);
  // A parse failure with no message from the service becomes a connection-failure error that wraps
  // the parser's code and text.
  if (!parser.parse(data.data(), data.size()) && !parse_error_) {
    const platform::XmlError& e = parser.error();
    parse_error_ = requestError(kConnectionFailureErrorType, "Parsing the resposnse failed",
                                makeError("NSXMLParserErrorDomain", e.code, e.message));
  }
  return parse_error_;
}

ErrorPtr S3Request::checkFinishedResponse() {
  // Only a Content-Type of exactly "application/xml" is parsed. Other answers return no error
  // here.
  if (responseHeaders().get("Content-Type").value_or("") != "application/xml") return nullptr;
  return readResponseXML(responseData());
}

// ---- the service ----

S3ServiceRequestPtr S3ServiceRequest::serviceRequest(Client& client) {
  // The request has no URL until signing builds one from the scheme and host.
  return S3ServiceRequestPtr(new S3ServiceRequest(client.core(), std::nullopt));
}

RequestPtr S3ServiceRequest::makeEmptyCopy() const {
  return RequestPtr(new S3ServiceRequest(clientCoreHandle(), url()));
}

void S3ServiceRequest::buildURL() { setURL(Url::parse(requestScheme + "://" + S3Host())); }

void S3ServiceRequest::didStartElement(const std::string& name) {
  // A bucket copies the owner read so far, so only an owner that appears before the bucket in the
  // answer is recorded in it.
  if (name == "Bucket") current_bucket_ = S3Bucket::bucketWithOwnerID(ownerID, ownerName);
}

void S3ServiceRequest::didEndElement(const std::string& name) {
  const std::string& text = currentXMLElementContent;
  if (name == "Bucket") {
    // The bucket is stored only when its element closes.
    if (current_bucket_) buckets.push_back(*current_bucket_);
    current_bucket_.reset();
  } else if (name == "Name") {
    if (current_bucket_) current_bucket_->name = text;
  } else if (name == "CreationDate") {
    if (current_bucket_) current_bucket_->creationDate = parseS3ResponseDate(text);
  } else if (name == "ID") {
    ownerID = text;
  } else if (name == "DisplayName") {
    ownerName = text;
  } else {
    // Any element not named above falls through to the shared Message/Code handling.
    handleCommonEndElement(name);
  }
}

// ---- buckets ----

S3BucketRequestPtr S3BucketRequest::requestWithBucket(Client& client, const std::string& bucket,
                                                      const std::string& subResource) {
  S3BucketRequestPtr request(new S3BucketRequest(client.core(), std::nullopt));
  request->bucket = bucket;
  request->subResource = subResource;
  return request;
}

S3BucketRequestPtr S3BucketRequest::PUTRequestWithBucket(Client& client, const std::string& bucket) {
  S3BucketRequestPtr request = requestWithBucket(client, bucket);
  request->setRequestMethod("PUT");
  return request;
}

S3BucketRequestPtr S3BucketRequest::DELETERequestWithBucket(Client& client, const std::string& bucket) {
  S3BucketRequestPtr request = requestWithBucket(client, bucket);
  request->setRequestMethod("DELETE");
  return request;
}

RequestPtr S3BucketRequest::makeEmptyCopy() const { return RequestPtr(new S3BucketRequest(clientCoreHandle(), url())); }

void S3BucketRequest::copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const {
  S3Request::copyFieldsTo(copy, purpose);
  // A HEAD twin keeps only the keys and scheme from S3Request.
  if (purpose == CopyPurpose::kHeadTwin) return;
  auto& c = static_cast<S3BucketRequest&>(copy);
  c.bucket = bucket;
  c.subResource = subResource;
  c.prefix = prefix;
  c.marker = marker;
  c.maxResultCount = maxResultCount;
  c.delimiter = delimiter;
}

void S3BucketRequest::buildURL() {
  std::string text = requestScheme + "://" + bucket + "." + S3Host();
  if (!subResource.empty()) text += "/?" + subResource;
  std::vector<std::string> options;
  if (!prefix.empty()) options.push_back("prefix=" + stringByURLEncodingForS3Query(prefix));
  if (!marker.empty()) options.push_back("marker=" + stringByURLEncodingForS3Query(marker));
  if (!delimiter.empty()) options.push_back("delimiter=" + stringByURLEncodingForS3Query(delimiter));
  if (maxResultCount > 0) options.push_back("max-keys=" + std::to_string(maxResultCount));
  if (!options.empty()) {
    std::string query;
    for (const std::string& option : options) query += (query.empty() ? "" : "&") + option;
    text += (subResource.empty() ? "?" : "&") + query;
  }
  setURL(Url::parse(text));
}

std::string S3BucketRequest::canonicalizedResource() const {
  // Only the subresource is signed; the listing options stay out of the resource.
  if (!subResource.empty()) return "/" + bucket + "/?" + subResource;
  return "/" + bucket + "/";
}

void S3BucketRequest::didStartElement(const std::string& name) {
  if (name == "Contents") current_object_ = S3BucketObject::objectWithBucket(bucket);
}

void S3BucketRequest::didEndElement(const std::string& name) {
  const std::string& text = currentXMLElementContent;
  const auto& stack = currentXMLElementStack;
  if (name == "Contents") {
    if (current_object_) objects.push_back(*current_object_);
    current_object_.reset();
  } else if (name == "Key" || name == "LastModified" || name == "ETag" || name == "Size" || name == "ID" ||
             name == "DisplayName") {
    if (!current_object_) return;
    if (name == "Key") current_object_->key = text;
    if (name == "LastModified") current_object_->lastModified = parseS3ResponseDate(text);
    if (name == "ETag") current_object_->ETag = text;
    // strtoull yields 0 for text with no leading digits.
    if (name == "Size") current_object_->setSize(std::strtoull(text.c_str(), nullptr, 10));
    if (name == "ID") current_object_->ownerID = text;
    if (name == "DisplayName") current_object_->ownerName = text;
  } else if (name == "Prefix" && stack.size() >= 3 && stack[stack.size() - 2] == "CommonPrefixes") {
    commonPrefixes.push_back(text);
  } else if (name == "IsTruncated") {
    // Only the exact text "true" marks the listing as cut short.
    isTruncated = text == "true";
  } else {
    handleCommonEndElement(name);
  }
}

// ---- objects ----

S3ObjectRequestPtr S3ObjectRequest::requestWithBucket(Client& client, const std::string& bucket, const std::string& key,
                                                      const std::string& subResource) {
  S3ObjectRequestPtr request(new S3ObjectRequest(client.core(), std::nullopt));
  request->bucket = bucket;
  request->key = key;
  request->subResource = subResource;
  return request;
}

S3ObjectRequestPtr S3ObjectRequest::PUTRequestForData(Client& client, const Bytes& data, const std::string& bucket,
                                                      const std::string& key) {
  S3ObjectRequestPtr request = requestWithBucket(client, bucket, key);
  request->appendPostData(data);
  request->setRequestMethod("PUT");
  return request;
}

S3ObjectRequestPtr S3ObjectRequest::PUTRequestForFile(Client& client, const std::string& path,
                                                      const std::string& bucket, const std::string& key) {
  S3ObjectRequestPtr request = requestWithBucket(client, bucket, key);
  // Streamed from the file itself, never read into memory.
  request->setPostBodyFilePath(path);
  // With the body path set and streaming on, the body is read from disk while sending.
  request->shouldStreamPostDataFromDisk = true;
  request->setRequestMethod("PUT");
  // The type is guessed from the path, and contentTypeToSign prefers it.
  request->mimeType = mimeTypeForFileAtPath(path);
  return request;
}

S3ObjectRequestPtr S3ObjectRequest::DELETERequestWithBucket(Client& client, const std::string& bucket,
                                                            const std::string& key) {
  S3ObjectRequestPtr request = requestWithBucket(client, bucket, key);
  request->setRequestMethod("DELETE");
  return request;
}

S3ObjectRequestPtr S3ObjectRequest::HEADRequestWithBucket(Client& client, const std::string& bucket,
                                                          const std::string& key) {
  S3ObjectRequestPtr request = requestWithBucket(client, bucket, key);
  request->setRequestMethod("HEAD");
  return request;
}

S3ObjectRequestPtr S3ObjectRequest::COPYRequestFromBucket(Client& client, const std::string& sourceBucket,
                                                          const std::string& sourceKey, const std::string& bucket,
                                                          const std::string& key) {
  S3ObjectRequestPtr request = requestWithBucket(client, bucket, key);
  // A copy is a PUT with no body. The source travels in the x-amz-copy-source header that
  // S3Headers adds.
  request->sourceBucket = sourceBucket;
  request->sourceKey = sourceKey;
  request->setRequestMethod("PUT");
  return request;
}

RequestPtr S3ObjectRequest::makeEmptyCopy() const { return RequestPtr(new S3ObjectRequest(clientCoreHandle(), url())); }

void S3ObjectRequest::copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const {
  S3Request::copyFieldsTo(copy, purpose);
  auto& c = static_cast<S3ObjectRequest&>(copy);
  // A HEAD twin goes to the same object.
  c.bucket = bucket;
  c.key = key;
  if (purpose == CopyPurpose::kHeadTwin) return;
  c.mimeType = mimeType;
  c.sourceBucket = sourceBucket;
  c.sourceKey = sourceKey;
  c.subResource = subResource;
  c.storageClass = storageClass;
}

void S3ObjectRequest::buildURL() {
  // The key is encoded the same way here as in canonicalizedResource, so the signed path matches
  // the sent path.
  std::string text = requestScheme + "://" + bucket + "." + S3Host() + stringByURLEncodingForS3Path(key);
  // The subresource is appended as given, without encoding.
  if (!subResource.empty()) text += "?" + subResource;
  setURL(Url::parse(text));
}

std::string S3ObjectRequest::canonicalizedResource() const {
  std::string resource = "/" + bucket + stringByURLEncodingForS3Path(key);
  if (!subResource.empty()) resource += "?" + subResource;
  return resource;
}

std::vector<std::pair<std::string, std::string>> S3ObjectRequest::S3Headers() const {
  std::vector<std::pair<std::string, std::string>> headers = S3Request::S3Headers();
  if (!sourceKey.empty())
    headers.emplace_back("x-amz-copy-source", sourceBucket + stringByURLEncodingForS3Path(sourceKey));
  if (!storageClass.empty()) headers.emplace_back("x-amz-storage-class", storageClass);
  return headers;
}

std::string S3ObjectRequest::contentTypeToSign() const {
  // Only an upload that is not a copy carries a content type.
  if (requestMethod() != "PUT" || !sourceKey.empty()) return std::string();
  // An explicit type wins. The body file's type comes next, then "application/octet-stream", which
  // covers an upload from memory with no type.
  if (!mimeType.empty()) return mimeType;
  if (!postBodyFilePath().empty()) return mimeTypeForFileAtPath(postBodyFilePath());
  return "application/octet-stream";
}

}  // namespace net
