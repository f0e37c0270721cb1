#pragma once
// Requests to a Cloud Files storage service (version 1.0 of its interface): one
// authentication exchange gives a token, a storage URL and a CDN management URL, kept
// class-wide; every request is then made ready to run by a maker (URL, method and the
// "X-Auth-Token" header) and none is signed. Containers, objects and the CDN settings of
// containers each have their request class; answers are read only when asked for. The
// game itself makes none of these: the level server does.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/HTTPRequest.h"

namespace net {

class CloudFilesContainerRequest;
class CloudFilesObjectRequest;
class CloudFilesCDNRequest;
using CloudFilesContainerRequestPtr = std::shared_ptr<CloudFilesContainerRequest>;
using CloudFilesObjectRequestPtr = std::shared_ptr<CloudFilesObjectRequest>;
using CloudFilesCDNRequestPtr = std::shared_ptr<CloudFilesCDNRequest>;
using CloudFilesDate = std::chrono::system_clock::time_point;

struct CloudFilesContainer {
  std::string name;
  std::uint32_t count = 0;
  std::uint32_t bytes = 0;
  bool cdnEnabled = false;
  std::uint32_t ttl = 0;
  std::string cdnURL;
  bool logRetention = false;
  std::string referrerACL, useragentACL;
};

struct CloudFilesObject {
  std::string name, hash;
  std::uint32_t bytes = 0;
  std::string contentType;
  std::optional<CloudFilesDate> lastModified;
  Bytes data;
  std::map<std::string, std::string> metadata;
};

// Reads a container listing ("<container>" records); the list exists from the first
// finished container on.
class CloudFilesContainerXMLParserDelegate {
 public:
  // False when the text is not well-formed XML (what was read before stays).
  [[nodiscard]] bool parse(const Bytes& body);
  const std::optional<std::vector<CloudFilesContainer>>& containerObjects() const { return container_objects_; }

 private:
  class Reader;
  std::optional<std::vector<CloudFilesContainer>> container_objects_;
};

class CloudFilesRequest : public HTTPRequest {
 public:
  // ---- the account, class-wide under one lock ----
  static std::string username(Client& client);
  static void setUsername(Client& client, const std::string& name);
  static std::string apiKey(Client& client);
  static void setApiKey(Client& client, const std::string& key);
  // Where the authentication exchange goes: scheme and host (with ":port" when needed),
  // and any path the service puts before "/v1.0". Tests point it at the loopback.
  static std::string authenticationHost(Client& client);
  static void setAuthenticationHost(Client& client, const std::string& schemeAndHost);

  static RequestPtr authenticationRequest(Client& client);
  // Runs the authentication exchange on this thread; on success keeps the token and the
  // two URLs of the answer, on failure keeps the earlier ones. Answers the error (nullptr
  // on success).
  static ErrorPtr authenticate(Client& client);
  static std::string authToken(Client& client);
  static std::string storageURL(Client& client);
  static std::string cdnManagementURL(Client& client);
  // Forgets the account and what its authentication gave: a new process's state.
  static void forgetAccount(Client& client);

  // "yyyy-MM-dd'T'H:mm:ss.SSSSSS" (UTC), the dates of object listings; nullopt otherwise.
  static std::optional<CloudFilesDate> dateFromString(const std::string& text);
  // The integer value of a text as the service writes numbers: leading spaces, a sign,
  // digits; anything else ends it; 0 when there are none.
  static long long integerValue(const std::string& text);

 protected:
  using HTTPRequest::HTTPRequest;
  // A request of `T` for `url` with `method` and the kept token.
  template <typename T>
  static std::shared_ptr<T> makeRequest(Client& client, const std::string& method, const std::string& url);
  long long responseInteger(const std::string& header) const;
};

class CloudFilesContainerRequest : public CloudFilesRequest {
 public:
  static CloudFilesContainerRequestPtr storageRequestWithMethod(Client& client, const std::string& method);
  static CloudFilesContainerRequestPtr storageRequestWithMethod(Client& client, const std::string& method,
                                                                const std::string& queryString);
  static CloudFilesContainerRequestPtr storageRequestWithMethod(Client& client, const std::string& method,
                                                                const std::string& containerName,
                                                                const std::string& queryString);
  static CloudFilesContainerRequestPtr accountInfoRequest(Client& client);
  static CloudFilesContainerRequestPtr listRequest(Client& client);
  static CloudFilesContainerRequestPtr listRequestWithLimit(Client& client, int limit, const std::string& marker);
  static CloudFilesContainerRequestPtr createContainerRequest(Client& client, const std::string& containerName);
  static CloudFilesContainerRequestPtr deleteContainerRequest(Client& client, const std::string& containerName);

  std::string containerName;
  long long containerCount() const { return responseInteger("X-Account-Container-Count"); }
  long long bytesUsed() const { return responseInteger("X-Account-Bytes-Used"); }
  // The listing of the answer, parsed on first use; nullopt while it holds no container.
  std::optional<std::vector<CloudFilesContainer>> containers();

 protected:
  friend class CloudFilesRequest;
  CloudFilesContainerRequest(std::shared_ptr<ClientCore> client, const std::optional<Url>& url)
      : CloudFilesRequest(std::move(client), url) {}

 private:
  std::unique_ptr<CloudFilesContainerXMLParserDelegate> xml_parser_delegate_;
};

class CloudFilesObjectRequest : public CloudFilesRequest {
 public:
  using Metadata = std::map<std::string, std::string>;

  static CloudFilesObjectRequestPtr storageRequestWithMethod(Client& client, const std::string& method,
                                                             const std::string& containerName);
  static CloudFilesObjectRequestPtr storageRequestWithMethod(Client& client, const std::string& method,
                                                             const std::string& containerName,
                                                             const std::string& queryString);
  static CloudFilesObjectRequestPtr storageRequestWithMethodForPath(Client& client, const std::string& method,
                                                                    const std::string& containerName,
                                                                    const std::string& objectPath);
  static CloudFilesObjectRequestPtr containerInfoRequest(Client& client, const std::string& containerName);
  static CloudFilesObjectRequestPtr objectInfoRequest(Client& client, const std::string& containerName,
                                                      const std::string& objectPath);
  static CloudFilesObjectRequestPtr getObjectRequestWithContainer(Client& client, const std::string& containerName,
                                                                  const std::string& objectPath);
  static CloudFilesObjectRequestPtr deleteObjectRequestWithContainer(Client& client, const std::string& containerName,
                                                                     const std::string& objectPath);
  static CloudFilesObjectRequestPtr listRequestWithContainer(Client& client, const std::string& containerName);
  // `prefix` is accepted and not sent.
  static CloudFilesObjectRequestPtr listRequestWithContainer(Client& client, const std::string& containerName,
                                                             int limit, const std::string& marker,
                                                             const std::string& prefix, const std::string& path);
  static std::string queryStringWithContainer(const std::string& containerName, int limit, const std::string& marker,
                                              const std::string& prefix, const std::string& path);
  // `etag` is accepted and not sent.
  static CloudFilesObjectRequestPtr putObjectRequestWithContainer(Client& client, const std::string& containerName,
                                                                  const std::string& objectPath,
                                                                  const std::string& contentType,
                                                                  const Bytes& objectData, const Metadata& metadata,
                                                                  const std::string& etag);
  static CloudFilesObjectRequestPtr putObjectRequestWithContainerFile(Client& client, const std::string& containerName,
                                                                      const std::string& objectPath,
                                                                      const std::string& contentType,
                                                                      const std::string& file, const Metadata& metadata,
                                                                      const std::string& etag);
  static CloudFilesObjectRequestPtr putObjectRequestWithContainer(Client& client, const std::string& containerName,
                                                                  const CloudFilesObject& object);
  static CloudFilesObjectRequestPtr postObjectRequestWithContainer(Client& client, const std::string& containerName,
                                                                   const std::string& objectPath,
                                                                   const Metadata& metadata);
  static CloudFilesObjectRequestPtr postObjectRequestWithContainer(Client& client, const std::string& containerName,
                                                                   const CloudFilesObject& object);

  std::string accountName, containerName;
  long long containerObjectCount() const { return responseInteger("X-Container-Object-Count"); }
  long long containerBytesUsed() const { return responseInteger("X-Container-Bytes-Used"); }
  // The object listing of the answer, parsed once.
  const std::vector<CloudFilesObject>& objects();
  // The objects of a listing's text (those read before any fault in it).
  static std::vector<CloudFilesObject> parseObjectListing(const Bytes& body);
  // The object a GET answered, with its metadata headers.
  CloudFilesObject object() const;

 protected:
  friend class CloudFilesRequest;
  CloudFilesObjectRequest(std::shared_ptr<ClientCore> client, const std::optional<Url>& url)
      : CloudFilesRequest(std::move(client), url) {}

 private:
  class Reader;
  bool objects_parsed_ = false;
  std::vector<CloudFilesObject> objects_;
};

class CloudFilesCDNRequest : public CloudFilesRequest {
 public:
  static CloudFilesCDNRequestPtr cdnRequestWithMethod(Client& client, const std::string& method,
                                                      const std::string& query);
  static CloudFilesCDNRequestPtr cdnRequestWithMethodForContainer(Client& client, const std::string& method,
                                                                  const std::string& containerName);
  static CloudFilesCDNRequestPtr containerInfoRequest(Client& client, const std::string& containerName);
  static CloudFilesCDNRequestPtr listRequest(Client& client);
  // `enabledOnly` is accepted and not sent.
  static CloudFilesCDNRequestPtr listRequestWithLimit(Client& client, int limit, const std::string& marker,
                                                      bool enabledOnly);
  static CloudFilesCDNRequestPtr putRequestWithContainer(Client& client, const std::string& containerName);
  static CloudFilesCDNRequestPtr putRequestWithContainer(Client& client, const std::string& containerName, int ttl);
  static CloudFilesCDNRequestPtr postRequestWithContainer(Client& client, const std::string& containerName);
  static CloudFilesCDNRequestPtr postRequestWithContainer(Client& client, const std::string& containerName,
                                                          bool cdnEnabled, int ttl);

  std::string accountName, containerName;
  bool cdnEnabled() const;
  std::string cdnURI() const { return responseHeaders().get("X-Cdn-Uri").value_or(""); }
  long long cdnTTL() const { return responseInteger("X-Ttl"); }
  std::optional<std::vector<CloudFilesContainer>> containers();

 protected:
  friend class CloudFilesRequest;
  CloudFilesCDNRequest(std::shared_ptr<ClientCore> client, const std::optional<Url>& url)
      : CloudFilesRequest(std::move(client), url) {}

 private:
  std::unique_ptr<CloudFilesContainerXMLParserDelegate> xml_parser_delegate_;
};

}  // namespace net
