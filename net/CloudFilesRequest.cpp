/*
 * Builds and reads the requests of a Cloud Files storage and CDN service. The account's username,
 * key, auth host, token, storage URL and CDN URL live in the client's shared StorageAccounts under
 * one recursive mutex. authenticate fills the token and URLs, and the storage and CDN makers then
 * copy them to build each URL and its X-Auth-Token header. Container and CDN listings are parsed
 * from XML through a delegate kept on the request, object listings through a Reader into a vector
 * cached on the request, and a single object is rebuilt from its URL path, response headers and
 * body. Lenient integer, ISO-style and HTTP date parsers used by both readers sit here too.
 */
#include "net/CloudFilesRequest.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "net/Client.h"
#include "net/RequestShared.h"
#include "net/S3Request.h"
#include "platform/Xml.h"

namespace net {

namespace {

// The client's account and what one authentication gave.
StorageAccounts& account(Client& client) { return client.core()->accounts; }

// Percent-encodes a query parameter value with the S3 request's query encoding; used for every
// marker and path value placed in a listing query.
std::string escapeQuery(const std::string& text) { return S3Request::stringByURLEncodingForS3Query(text); }

// Narrows a parsed integer to the 32-bit count, size and TTL fields by saturating at both ends: -5
// gives 0, 5000000000 gives UINT32_MAX, 42 stays 42.
std::uint32_t clampU32(long long value) {
  if (value < 0) return 0;
  if (value > static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<std::uint32_t>(value);
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); nullopt for any other form.
std::optional<CloudFilesDate> httpDate(const std::string& text) {
  std::tm tm{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  // A null return means the text did not match the format; a non-null end that is not the
  // terminator means text was left over after "GMT", and that is rejected too.
  if (!end || *end) return std::nullopt;
  // timegm reads the broken-down time as UTC, so the local time zone never shifts the result.
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

}  // namespace

// ---- the account ----

void CloudFilesRequest::forgetAccount(Client& client) {
  StorageAccounts& a = account(client);
  // Held across all six resets, so a reader taking the same lock sees the account either whole or
  // fully cleared.
  std::lock_guard<std::recursive_mutex> lock(a.cloud_lock);
  a.cloud_username.clear();
  a.cloud_api_key.clear();
  // The host returns to the default rather than to empty, so a later authenticationRequest
  // addresses the default host instead of the bare path "/v1.0".
  a.cloud_auth_host = StorageAccounts::kCloudFilesDefaultAuthenticationHost;
  a.cloud_token.clear();
  a.cloud_storage_url.clear();
  a.cloud_cdn_url.clear();
}

// Each accessor below reads or replaces one field under cloud_lock, and the getters return a
// std::string by value rather than a reference into the shared account.
std::string CloudFilesRequest::username(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  return account(client).cloud_username;
}
void CloudFilesRequest::setUsername(Client& client, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  account(client).cloud_username = name;
}
std::string CloudFilesRequest::apiKey(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  return account(client).cloud_api_key;
}
void CloudFilesRequest::setApiKey(Client& client, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  account(client).cloud_api_key = key;
}
std::string CloudFilesRequest::authenticationHost(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  return account(client).cloud_auth_host;
}
void CloudFilesRequest::setAuthenticationHost(Client& client, const std::string& schemeAndHost) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  account(client).cloud_auth_host = schemeAndHost;
}

RequestPtr CloudFilesRequest::authenticationRequest(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  // The URL is the stored scheme-and-host with "/v1.0" appended; the username and key go out as
  // the X-Auth-User and X-Auth-Key headers.
  RequestPtr request = HTTPRequest::requestWithURL(client, account(client).cloud_auth_host + "/v1.0");
  request->addRequestHeader("X-Auth-User", account(client).cloud_username);
  request->addRequestHeader("X-Auth-Key", account(client).cloud_api_key);
  return request;
}

ErrorPtr CloudFilesRequest::authenticate(Client& client) {
  // The lock is held through the whole synchronous exchange, so accessors and makers on other
  // threads wait until the token is in. It is recursive because authenticationRequest takes it
  // again on this thread.
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  RequestPtr request = authenticationRequest(client);
  request->startSynchronous();
  // A transport failure is returned as is and leaves the stored token and URLs untouched.
  if (ErrorPtr e = request->error()) return e;
  const HeaderList& headers = request->responseHeaders();
  // A refusal (401 without a token) is an answer, not a transport error: it must neither
  // pass for success nor wipe the token that the last good exchange gave.
  if (request->responseStatusCode() / 100 != 2 || !headers.has("X-Auth-Token") || !headers.has("X-Storage-Url")) {
    return sharedError(kAuthenticationErrorType);
  }
  // Reached only with a 2xx status and both required headers present, so only the CDN URL can fall
  // back to "". An answer without X-Cdn-Management-Url therefore clears any CDN URL stored before.
  account(client).cloud_token = headers.get("X-Auth-Token").value_or("");
  account(client).cloud_storage_url = headers.get("X-Storage-Url").value_or("");
  account(client).cloud_cdn_url = headers.get("X-Cdn-Management-Url").value_or("");
  return nullptr;
}

// Read without the lock by the makers, as the service's own clients do; copies are taken
// under it here so that a string is never read while it is being replaced.
std::string CloudFilesRequest::authToken(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  return account(client).cloud_token;
}
std::string CloudFilesRequest::storageURL(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  return account(client).cloud_storage_url;
}
std::string CloudFilesRequest::cdnManagementURL(Client& client) {
  std::lock_guard<std::recursive_mutex> lock(account(client).cloud_lock);
  return account(client).cloud_cdn_url;
}

// Accepts only "YYYY-MM-DDTHH:MM:SS" followed by a dot and exactly six fraction digits, with
// nothing after them, read as UTC. Fraction "000250" gives the whole second plus 250 microseconds.
std::optional<CloudFilesDate> CloudFilesRequest::dateFromString(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  char micro[7] = {};
  // %n records how many characters were consumed and is not counted in the return, so 7 means
  // every field matched. used must equal the length, which rejects trailing text, and the fraction
  // must have six digits, which rejects ".5".
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%6[0-9]%n", &y, &mo, &d, &h, &mi, &s, micro, &used) != 7 ||
      static_cast<std::size_t>(used) != text.size() || std::string(micro).size() != 6) {
    return std::nullopt;
  }
  const std::optional<CloudFilesDate> date = utcDate(y, mo, d, h, mi, s);
  // Fields that utcDate turns down, such as an out-of-range month, reject the text as well.
  if (!date) return std::nullopt;
  return *date + std::chrono::microseconds(std::atoi(micro));
}

// Reads like a lenient atoll: leading whitespace, one optional sign, then digits up to the first
// non-digit. Empty text or text with no digits gives 0, and " -42kb" gives -42.
long long CloudFilesRequest::integerValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const int digit = text[i] - '0';
    // Checked before multiplying, so overflow saturates instead of wrapping:
    // "99999999999999999999" gives LLONG_MAX, or LLONG_MIN with a leading minus.
    if (value > (LLONG_MAX - digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

template <typename T>
std::shared_ptr<T> CloudFilesRequest::makeRequest(Client& client, const std::string& method, const std::string& url) {
  std::shared_ptr<T> request(new T(client.core(), Url::parse(url)));
  request->setRequestMethod(method);
  request->addRequestHeader("X-Auth-Token", authToken(client));
  return request;
}

long long CloudFilesRequest::responseInteger(const std::string& header) const {
  // A missing header reads as "" and therefore as 0.
  return integerValue(responseHeaders().get(header).value_or(""));
}

// ---- container listings ----

class CloudFilesContainerXMLParserDelegate::Reader : public platform::XmlHandler {
 public:
  explicit Reader(CloudFilesContainerXMLParserDelegate& owner) : owner_(owner) {}
  // Every start tag clears the text buffer, so content_ holds only the text since the latest start
  // tag. A "container" tag begins a fresh, default record.
  void xmlStartElement(const std::string& name, const platform::XmlAttributes&) override {
    if (name == "container") current_.emplace();
    content_.clear();
  }
  void xmlCharacters(std::string_view text) override { content_.append(text); }
  void xmlEndElement(const std::string& name) override {
    // Elements closing outside a container record, such as the listing's root, change nothing.
    if (!current_) return;
    CloudFilesContainer& c = *current_;
    if (name == "name") c.name = content_;
    if (name == "count") c.count = clampU32(CloudFilesRequest::integerValue(content_));
    if (name == "bytes") c.bytes = clampU32(CloudFilesRequest::integerValue(content_));
    if (name == "ttl") c.ttl = clampU32(CloudFilesRequest::integerValue(content_));
    // Only the exact text "True" counts as enabled; "true" or "1" give false.
    if (name == "cdn_enabled") c.cdnEnabled = content_ == "True";
    if (name == "log_retention") c.logRetention = content_ == "True";
    if (name == "cdn_url") c.cdnURL = content_;
    if (name == "referrer_acl") c.referrerACL = content_;
    if (name == "useragent_acl") c.useragentACL = content_;
    if (name == "container") {
      // The owner's list is created on the first finished container only, so a listing without one
      // leaves containerObjects() as nullopt rather than an empty vector.
      if (!owner_.container_objects_) owner_.container_objects_.emplace();
      owner_.container_objects_->push_back(std::move(c));
      current_.reset();
    }
  }

 private:
  // The delegate that receives finished containers; the Reader lives only for one parse call.
  CloudFilesContainerXMLParserDelegate& owner_;
  // The container being read; empty between container elements.
  std::optional<CloudFilesContainer> current_;
  // Character data gathered since the most recent start tag.
  std::string content_;
};

bool CloudFilesContainerXMLParserDelegate::parse(const Bytes& body) {
  // Returns the XML parser's success; containers finished before a parse error stay in the owner's
  // list.
  Reader reader(*this);
  platform::XmlParser parser(reader);
  return parser.parse(body.data(), body.size());
}

namespace {

std::optional<std::vector<CloudFilesContainer>> containersOf(
    const HTTPRequest& request, std::unique_ptr<CloudFilesContainerXMLParserDelegate>& delegate) {
  // The delegate belongs to the request, so parsed containers persist across calls to
  // containers().
  if (!delegate) delegate = std::make_unique<CloudFilesContainerXMLParserDelegate>();
  // A listing that held containers is read once; one that held none is read again.
  // A listing cut or garbled part way still gives the containers read before the fault.
  if (!delegate->containerObjects()) static_cast<void>(delegate->parse(request.responseData()));
  // nullopt when the body held no container element.
  return delegate->containerObjects();
}

}  // namespace

// ---- containers ----

CloudFilesContainerRequestPtr CloudFilesContainerRequest::storageRequestWithMethod(Client& client,
                                                                                   const std::string& method) {
  // With no query the request addresses the account's storage URL itself.
  return storageRequestWithMethod(client, method, "");
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::storageRequestWithMethod(Client& client,
                                                                                   const std::string& method,
                                                                                   const std::string& queryString) {
  // The query is appended straight after the storage URL, so it must be empty or begin with "?".
  return makeRequest<CloudFilesContainerRequest>(client, method, storageURL(client) + queryString);
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::storageRequestWithMethod(Client& client,
                                                                                   const std::string& method,
                                                                                   const std::string& containerName,
                                                                                   const std::string& queryString) {
  auto request =
      makeRequest<CloudFilesContainerRequest>(client, method, storageURL(client) + "/" + containerName + queryString);
  // The name is kept on the request next to the URL built from it.
  request->containerName = containerName;
  return request;
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::accountInfoRequest(Client& client) {
  // HEAD on the account root, which returns account totals in headers rather than a body.
  return storageRequestWithMethod(client, "HEAD");
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::listRequest(Client& client) {
  // Limit 0 and an empty marker add no parameters, so the query is just "?format=xml".
  return listRequestWithLimit(client, 0, "");
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::listRequestWithLimit(Client& client, int limit,
                                                                               const std::string& marker) {
  std::string query = "?format=xml";
  // A limit of 100 with an empty marker gives "?format=xml&limit=100"; a marker adds "&marker="
  // and its encoded value.
  if (limit != 0) query += "&limit=" + std::to_string(limit);
  if (!marker.empty()) query += "&marker=" + escapeQuery(marker);
  return storageRequestWithMethod(client, "GET", query);
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::createContainerRequest(Client& client,
                                                                                 const std::string& containerName) {
  // With an empty query the URL ends at the container name.
  return storageRequestWithMethod(client, "PUT", containerName, "");
}

CloudFilesContainerRequestPtr CloudFilesContainerRequest::deleteContainerRequest(Client& client,
                                                                                 const std::string& containerName) {
  return storageRequestWithMethod(client, "DELETE", containerName, "");
}

std::optional<std::vector<CloudFilesContainer>> CloudFilesContainerRequest::containers() {
  // Shares the listing path with CDN requests: one parse per request, retried while no container
  // has been found.
  return containersOf(*this, xml_parser_delegate_);
}

// ---- objects ----

CloudFilesObjectRequestPtr CloudFilesObjectRequest::storageRequestWithMethod(Client& client, const std::string& method,
                                                                             const std::string& containerName) {
  return storageRequestWithMethod(client, method, containerName, "");
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::storageRequestWithMethod(Client& client, const std::string& method,
                                                                             const std::string& containerName,
                                                                             const std::string& queryString) {
  auto request =
      makeRequest<CloudFilesObjectRequest>(client, method, storageURL(client) + "/" + containerName + queryString);
  request->containerName = containerName;
  return request;
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::storageRequestWithMethodForPath(Client& client,
                                                                                    const std::string& method,
                                                                                    const std::string& containerName,
                                                                                    const std::string& objectPath) {
  auto request =
      makeRequest<CloudFilesObjectRequest>(client, method, storageURL(client) + "/" + containerName + "/" + objectPath);
  request->containerName = containerName;
  return request;
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::containerInfoRequest(Client& client,
                                                                         const std::string& containerName) {
  // HEAD on the container itself, without an object path.
  return storageRequestWithMethod(client, "HEAD", containerName);
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::objectInfoRequest(Client& client, const std::string& containerName,
                                                                      const std::string& objectPath) {
  return storageRequestWithMethodForPath(client, "HEAD", containerName, objectPath);
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::getObjectRequestWithContainer(Client& client,
                                                                                  const std::string& containerName,
                                                                                  const std::string& objectPath) {
  return storageRequestWithMethodForPath(client, "GET", containerName, objectPath);
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::deleteObjectRequestWithContainer(Client& client,
                                                                                     const std::string& containerName,
                                                                                     const std::string& objectPath) {
  return storageRequestWithMethodForPath(client, "DELETE", containerName, objectPath);
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::listRequestWithContainer(Client& client,
                                                                             const std::string& containerName) {
  // The defaults add no parameters, so the query is just "?format=xml".
  return listRequestWithContainer(client, containerName, 0, "", "", "");
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::listRequestWithContainer(Client& client,
                                                                             const std::string& containerName,
                                                                             int limit, const std::string& marker,
                                                                             const std::string& prefix,
                                                                             const std::string& path) {
  return storageRequestWithMethod(client, "GET", containerName,
                                  queryStringWithContainer(containerName, limit, marker, prefix, path));
}

std::string CloudFilesObjectRequest::queryStringWithContainer(const std::string&, int limit, const std::string& marker,
                                                              const std::string&, const std::string& path) {
  // Built from limit, marker and path only, in that order. Limit 10 with path "photos" gives
  // "?format=xml&limit=10&path=photos", since plain letters pass the encoding unchanged.
  std::string query = "?format=xml";
  if (limit != 0) query += "&limit=" + std::to_string(limit);
  if (!marker.empty()) query += "&marker=" + escapeQuery(marker);
  if (!path.empty()) query += "&path=" + escapeQuery(path);
  return query;
}

namespace {

void addMetadata(HTTPRequest& request, const CloudFilesObjectRequest::Metadata& metadata) {
  // Each entry becomes one header: key "color" with value "red" is sent as "X-Object-Meta-color:
  // red".
  for (const auto& [key, value] : metadata) request.addRequestHeader("X-Object-Meta-" + key, value);
}

}  // namespace

CloudFilesObjectRequestPtr CloudFilesObjectRequest::putObjectRequestWithContainer(
    Client& client, const std::string& containerName, const std::string& objectPath, const std::string& contentType,
    const Bytes& objectData, const Metadata& metadata, const std::string&) {
  auto request = storageRequestWithMethodForPath(client, "PUT", containerName, objectPath);
  request->addRequestHeader("Content-Type", contentType);
  addMetadata(*request, metadata);
  // The object's bytes become the PUT body after the Content-Type and metadata headers are set.
  request->appendPostData(objectData);
  return request;
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::putObjectRequestWithContainerFile(
    Client& client, const std::string& containerName, const std::string& objectPath, const std::string& contentType,
    const std::string& file, const Metadata& metadata, const std::string&) {
  auto request = storageRequestWithMethodForPath(client, "PUT", containerName, objectPath);
  request->addRequestHeader("Content-Type", contentType);
  addMetadata(*request, metadata);
  // Streamed from the file itself, never read into memory.
  request->shouldStreamPostDataFromDisk = true;
  request->setPostBodyFilePath(file);
  return request;
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::putObjectRequestWithContainer(Client& client,
                                                                                  const std::string& containerName,
                                                                                  const CloudFilesObject& object) {
  // The object's name is used as its path within the container.
  return putObjectRequestWithContainer(client, containerName, object.name, object.contentType, object.data,
                                       object.metadata, "");
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::postObjectRequestWithContainer(Client& client,
                                                                                   const std::string& containerName,
                                                                                   const std::string& objectPath,
                                                                                   const Metadata& metadata) {
  // A POST carries only the metadata headers, with no body.
  auto request = storageRequestWithMethodForPath(client, "POST", containerName, objectPath);
  addMetadata(*request, metadata);
  return request;
}

CloudFilesObjectRequestPtr CloudFilesObjectRequest::postObjectRequestWithContainer(Client& client,
                                                                                   const std::string& containerName,
                                                                                   const CloudFilesObject& object) {
  return postObjectRequestWithContainer(client, containerName, object.name, object.metadata);
}

class CloudFilesObjectRequest::Reader : public platform::XmlHandler {
 public:
  explicit Reader(std::vector<CloudFilesObject>& objects) : objects_(objects) {}
  void xmlStartElement(const std::string& name, const platform::XmlAttributes&) override {
    // As in the container reader, each start tag clears content_, and an "object" tag begins a
    // fresh record.
    if (name == "object") current_.emplace();
    content_.clear();
  }
  void xmlCharacters(std::string_view text) override { content_.append(text); }
  void xmlEndElement(const std::string& name) override {
    if (!current_) return;
    CloudFilesObject& o = *current_;
    if (name == "name") o.name = content_;
    if (name == "hash") o.hash = content_;
    if (name == "content_type") o.contentType = content_;
    if (name == "bytes") o.bytes = clampU32(CloudFilesRequest::integerValue(content_));
    // Uses the six-digit-fraction parser, so a value in any other form leaves lastModified empty.
    if (name == "last_modified") o.lastModified = CloudFilesRequest::dateFromString(content_);
    if (name == "object") {
      // Finished objects go straight into the caller's vector; objects read before a parse error
      // stay there.
      objects_.push_back(std::move(o));
      current_.reset();
    }
  }

 private:
  std::vector<CloudFilesObject>& objects_;
  std::optional<CloudFilesObject> current_;
  std::string content_;
};

const std::vector<CloudFilesObject>& CloudFilesObjectRequest::objects() {
  // The flag is set before parsing, so every later call returns the cached list, empty or not,
  // without parsing the body again.
  if (!objects_parsed_) {
    objects_parsed_ = true;
    objects_ = parseObjectListing(responseData());
  }
  return objects_;
}

std::vector<CloudFilesObject> CloudFilesObjectRequest::parseObjectListing(const Bytes& body) {
  std::vector<CloudFilesObject> objects;
  Reader reader(objects);
  platform::XmlParser parser(reader);
  // A listing cut or garbled part way still gives the objects read before the fault.
  static_cast<void>(parser.parse(body.data(), body.size()));
  return objects;
}

CloudFilesObject CloudFilesObjectRequest::object() const {
  CloudFilesObject o;
  // A request without a URL yields an empty path, so the name stays empty.
  const std::string path = url() ? url()->path : std::string();
  // The path after the container's name and the "/" that follows it. The name is looked
  // for after the storage URL's own path, so an account or version segment that happens to
  // spell the container's name is not taken for it.
  std::size_t from = 0;
  std::string storageText;
  {
    // The storage URL is copied under the account lock, because authenticate or forgetAccount may
    // replace it at the same time.
    std::lock_guard<std::recursive_mutex> lock(clientCore().accounts.cloud_lock);
    storageText = clientCore().accounts.cloud_storage_url;
  }
  if (const std::optional<Url> storage = Url::parse(storageText);
      storage && storage->path != "/" && path.compare(0, storage->path.size(), storage->path) == 0) {
    from = storage->path.size();
  }
  const std::size_t at = path.find(containerName, from);
  // The name stays empty when the container name is empty or not found, or when the path ends at
  // the container with no room for the "/" after it.
  if (!containerName.empty() && at != std::string::npos && at + containerName.size() + 1 <= path.size()) {
    o.name = path.substr(at + containerName.size() + 1);
  }
  const HeaderList& headers = responseHeaders();
  o.hash = headers.get("ETag").value_or("");
  // A missing Content-Length reads as 0; values above UINT32_MAX saturate.
  o.bytes = clampU32(integerValue(headers.get("Content-Length").value_or("")));
  o.contentType = headers.get("Content-Type").value_or("");
  // An absent header or any date not in HTTP form leaves lastModified empty.
  o.lastModified = httpDate(headers.get("Last-Modified").value_or(""));
  static const std::string kMeta = "X-Object-Meta-";
  for (const auto& [name, value] : headers.fields()) {
    // The prefix is matched without regard to case and must be followed by at least one character,
    // so a bare prefix header is skipped. The key keeps its received case: "x-object-meta-Color"
    // gives "Color".
    if (name.size() > kMeta.size() && equalsIgnoringCase(name.substr(0, kMeta.size()), kMeta)) {
      // A key that appears twice keeps the later value.
      o.metadata[name.substr(kMeta.size())] = value;
    }
  }
  o.data = responseData();
  return o;
}

// ---- the CDN ----

CloudFilesCDNRequestPtr CloudFilesCDNRequest::cdnRequestWithMethod(Client& client, const std::string& method,
                                                                   const std::string& query) {
  // The query is appended straight to the CDN management URL, which is empty when the last
  // authentication gave no CDN header.
  return makeRequest<CloudFilesCDNRequest>(client, method, cdnManagementURL(client) + query);
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::cdnRequestWithMethodForContainer(Client& client,
                                                                               const std::string& method,
                                                                               const std::string& containerName) {
  // Built like storage container URLs, but on the CDN management URL, with the name kept on the
  // request.
  auto request = makeRequest<CloudFilesCDNRequest>(client, method, cdnManagementURL(client) + "/" + containerName);
  request->containerName = containerName;
  return request;
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::containerInfoRequest(Client& client, const std::string& containerName) {
  return cdnRequestWithMethodForContainer(client, "HEAD", containerName);
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::listRequest(Client& client) {
  // Limit 0 and an empty marker give just "?format=xml".
  return listRequestWithLimit(client, 0, "", false);
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::listRequestWithLimit(Client& client, int limit, const std::string& marker,
                                                                   bool) {
  std::string query = "?format=xml";
  if (limit != 0) query += "&limit=" + std::to_string(limit);
  if (!marker.empty()) query += "&marker=" + escapeQuery(marker);
  return cdnRequestWithMethod(client, "GET", query);
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::putRequestWithContainer(Client& client,
                                                                      const std::string& containerName) {
  return cdnRequestWithMethodForContainer(client, "PUT", containerName);
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::putRequestWithContainer(Client& client, const std::string& containerName,
                                                                      int ttl) {
  auto request = putRequestWithContainer(client, containerName);
  // The TTL is sent as decimal text, so 3600 becomes "X-Ttl: 3600".
  request->addRequestHeader("X-Ttl", std::to_string(ttl));
  return request;
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::postRequestWithContainer(Client& client,
                                                                       const std::string& containerName) {
  return cdnRequestWithMethodForContainer(client, "POST", containerName);
}

CloudFilesCDNRequestPtr CloudFilesCDNRequest::postRequestWithContainer(Client& client, const std::string& containerName,
                                                                       bool cdnEnabled, int ttl) {
  auto request = postRequestWithContainer(client, containerName);
  // A ttl of 0 sends no X-Ttl header, while X-Cdn-Enabled is always sent as "True" or "False".
  if (ttl != 0) request->addRequestHeader("X-Ttl", std::to_string(ttl));
  request->addRequestHeader("X-Cdn-Enabled", cdnEnabled ? "True" : "False");
  return request;
}

bool CloudFilesCDNRequest::cdnEnabled() const {
  // A boolean as the service writes it: "True", "yes", "1"...
  const std::string text = responseHeaders().get("X-Cdn-Enabled").value_or("");
  // Only the first character counts: "Yes" and "10" read as enabled, while "0", "false" and a
  // missing header read as not.
  const char first = text.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return first == 't' || first == 'y' || (first >= '1' && first <= '9');
}

std::optional<std::vector<CloudFilesContainer>> CloudFilesCDNRequest::containers() {
  // Same delegate-based parse as container listings, with the delegate owned by this CDN request.
  return containersOf(*this, xml_parser_delegate_);
}

}  // namespace net
