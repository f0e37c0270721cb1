#pragma once
// Where working credentials are kept. The session stores (one for servers, one for
// proxies) live as long as the process, guarded by one recursive lock, newest entry last;
// an entry that a server later refuses is removed by the very credentials object applied.
// The permanent store keeps one default credential per protection space (host, port,
// protocol, realm; or proxy host, port, realm) in a file of its client's, so that what one
// run of the game saved the next one finds.
#include <cstddef>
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

// The permanent store. With a file, the file is the store: every look-up reads it and every
// change writes it whole again (a property list only its user can read, replaced
// atomically), so another process, or another client, sees at once what one saved. What
// it reads back is hostile like any file: bounded in size, entries and text, and a file
// that cannot be read or parsed counts as empty for a look-up (with a log line). A change
// never writes over such a file: it is first set aside beside itself as
// "<name>.unreadable-<YYYY-MM-DD>" (with "-2", "-3"... when that name is taken), with an
// "[ERROR]" log line naming both, so whatever it still holds can be recovered by hand.
// Without a file the store lasts as long as the store object.
class CredentialStorage {
 public:
  static constexpr std::size_t kMaxFileBytes = 1u << 20;
  static constexpr std::size_t kMaxSpaces = 256;      // past this the oldest goes
  static constexpr std::size_t kMaxTextBytes = 4096;  // of a host, realm, name or password

  // "" keeps the store in memory.
  void setPath(std::string path);
  std::string path() const;
  // True when the credential is in the store; false (with the reason logged) when it is too
  // long to keep, an unreadable file could not be set aside, or the file not written.
  [[nodiscard]] bool setDefaultCredential(const ProtectionSpace& space, const Credentials& credentials);
  std::optional<Credentials> defaultCredential(const ProtectionSpace& space) const;
  void removeDefaultCredential(const ProtectionSpace& space);

 private:
  using Spaces = std::vector<std::pair<ProtectionSpace, Credentials>>;
  // What the store holds; nullopt when the file is there but cannot be read as a store
  // (logged), which a look-up takes for an empty store and a change must not write over.
  std::optional<Spaces> read() const;
  bool write(const Spaces& spaces);
  // Moves an unreadable file out of the way of the next write; false when it could not.
  bool setAsideUnreadableFile();

  mutable std::mutex mutex_;
  std::string path_;
  Spaces spaces_;  // without a file
};

}  // namespace net
