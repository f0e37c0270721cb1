#pragma once
// Where working credentials are kept. The session stores (one for servers, one for
// proxies) live as long as the process, guarded by one recursive lock, newest entry last;
// an entry that a server later refuses is removed by the very credentials object applied.
// The permanent store keeps one default credential per protection space (host, port,
// protocol, realm; or proxy host, port, realm). The platform gives us no keychain, so it is
// kept in memory for the life of the process: "permanent" means beyond one request.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/Authentication.h"
#include "net/Url.h"

namespace net {

struct SessionCredentialEntry {
  std::shared_ptr<AuthenticationChallenge> authentication;  // may be empty (an unchallenged Basic)
  CredentialsPtr credentials;
  std::optional<Url> url;  // server entries
  std::string host;        // proxy entries
  int port = 0;            // proxy entries
  std::string scheme;      // the authentication scheme
  std::optional<std::string> realm;
};

class SessionCredentialStore {
 public:
  // `lock` is shared with the client's other store; lookups that walk a store hold it.
  explicit SessionCredentialStore(std::recursive_mutex& lock) : lock_(lock) {}

  // Replaces the entry holding the same credentials object, then appends (newest last).
  void store(SessionCredentialEntry entry);
  // Removes the first entry holding this very credentials object.
  void remove(const CredentialsPtr& credentials);
  std::vector<SessionCredentialEntry> entries() const;
  void clear();

 private:
  std::recursive_mutex& lock_;
  std::vector<SessionCredentialEntry> entries_;
};

struct ProtectionSpace {
  bool proxy = false;
  std::string host;
  int port = 0;
  std::string protocol;  // the URL scheme; not used for proxies
  std::string realm;
  bool operator==(const ProtectionSpace&) const = default;
};

class CredentialStorage {
 public:
  void setDefaultCredential(const ProtectionSpace& space, const Credentials& credentials);
  std::optional<Credentials> defaultCredential(const ProtectionSpace& space) const;
  void removeDefaultCredential(const ProtectionSpace& space);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<ProtectionSpace, Credentials>> spaces_;
};

}  // namespace net
