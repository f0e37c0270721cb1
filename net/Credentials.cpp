#include "net/Credentials.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "xt/base/FileIO.h"

namespace net {

void SessionCredentialStore::store(SessionCredentialEntry entry) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  remove(entry.credentials);
  entries_.push_back(std::move(entry));
}

void SessionCredentialStore::remove(const CredentialsPtr& credentials) {
  if (!credentials) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const SessionCredentialEntry& e) { return e.credentials == credentials; });
  if (it != entries_.end()) entries_.erase(it);
}

std::vector<SessionCredentialEntry> SessionCredentialStore::entries() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return entries_;
}

void SessionCredentialStore::clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  entries_.clear();
}

namespace {

using Spaces = std::vector<std::pair<ProtectionSpace, Credentials>>;

bool fits(const std::string& text) { return text.size() <= CredentialStorage::kMaxTextBytes; }

bool fits(const ProtectionSpace& space, const Credentials& c) {
  return fits(space.host) && fits(space.protocol) && fits(space.realm) && fits(c.username) && fits(c.password) &&
         fits(c.domain);
}

// Replaces the space's credential, or adds it as the newest; past the bound the oldest go.
void keep(Spaces& spaces, const ProtectionSpace& space, const Credentials& credentials) {
  std::erase_if(spaces, [&](const auto& entry) { return entry.first == space; });
  spaces.emplace_back(space, credentials);
  if (spaces.size() > CredentialStorage::kMaxSpaces) {
    spaces.erase(spaces.begin(), spaces.end() - static_cast<std::ptrdiff_t>(CredentialStorage::kMaxSpaces));
  }
}

// One entry of the file: a dictionary of texts, a port and whether it is a proxy's.
platform::PlistValue entryValue(const ProtectionSpace& space, const Credentials& c) {
  using platform::PlistValue;
  return PlistValue::dictionary({{"Proxy", PlistValue::boolean(space.proxy)},
                                 {"Host", PlistValue::string(space.host)},
                                 {"Port", PlistValue::integer(space.port)},
                                 {"Protocol", PlistValue::string(space.protocol)},
                                 {"Realm", PlistValue::string(space.realm)},
                                 {"User", PlistValue::string(c.username)},
                                 {"Password", PlistValue::string(c.password)},
                                 {"Domain", PlistValue::string(c.domain)}});
}

// An entry as the file holds it; nullopt for anything but one this store could have written.
std::optional<std::pair<ProtectionSpace, Credentials>> entryFrom(const platform::PlistValue& value) {
  using Type = platform::PlistValue::Type;
  if (!value.isDictionary()) return std::nullopt;
  bool good = true;
  const auto text = [&](const char* key) {
    const platform::PlistValue& field = value.objectForKey(key);
    good = good && field.isString() && fits(field.stringValue());
    return good ? field.stringValue() : std::string();
  };
  ProtectionSpace space;
  Credentials credentials;
  space.host = text("Host");
  space.protocol = text("Protocol");
  space.realm = text("Realm");
  credentials.username = text("User");
  credentials.password = text("Password");
  credentials.domain = text("Domain");
  const platform::PlistValue& proxy = value.objectForKey("Proxy");
  const platform::PlistValue& port = value.objectForKey("Port");
  if (!good || proxy.type() != Type::Boolean || port.type() != Type::Integer || port.integerValue() < 0 ||
      port.integerValue() > 65535 || credentials.username.empty() || credentials.password.empty()) {
    return std::nullopt;
  }
  space.proxy = proxy.boolValue();
  space.port = port.intValue();
  return std::make_pair(space, credentials);
}

}  // namespace

void CredentialStorage::setPath(std::string path) {
  std::lock_guard<std::mutex> guard(mutex_);
  path_ = std::move(path);
}

std::string CredentialStorage::path() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return path_;
}

std::optional<Spaces> CredentialStorage::read() const {
  if (path_.empty()) return spaces_;
  platform::PlistValue root;
  // A file that is missing holds nothing yet; one that cannot be read is logged as such.
  switch (platform::readPlistFile(path_, root, kMaxFileBytes)) {
    case platform::PlistReadStatus::Ok:
      break;
    case platform::PlistReadStatus::Missing:
      return Spaces{};
    case platform::PlistReadStatus::Unreadable:
    case platform::PlistReadStatus::Corrupt:
      return std::nullopt;
  }
  if (!root.isArray()) {
    std::fprintf(stderr, "[ERROR] credential store %s holds no list of credentials: none read\n", path_.c_str());
    return std::nullopt;
  }
  Spaces spaces;
  const platform::PlistValue::ArrayItems& items = root.arrayItems();
  // Only as many as the store ever keeps, the newest (written last).
  const std::size_t first = items.size() > kMaxSpaces ? items.size() - kMaxSpaces : 0;
  for (std::size_t i = first; i < items.size(); ++i) {
    if (auto entry = entryFrom(items[i])) keep(spaces, entry->first, entry->second);
  }
  return spaces;
}

bool CredentialStorage::write(const Spaces& spaces) {
  if (path_.empty()) {
    spaces_ = spaces;
    return true;
  }
  platform::PlistValue::ArrayItems items;
  for (const auto& [space, credentials] : spaces) items.push_back(entryValue(space, credentials));
  std::string xml;
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
  // Passwords: the file is its user's alone from the moment it exists.
  if (!platform::plistToXml(platform::PlistValue::array(std::move(items)), xml) ||
      !platform::makeDirectories(folder.empty() ? "/" : folder) ||
      !writeFileAtomic(path_, xml.data(), xml.size(), 0600)) {
    std::fprintf(stderr, "[ERROR] credentials not saved: %s could not be written\n", path_.c_str());
    return false;
  }
  return true;
}

bool CredentialStorage::setAsideUnreadableFile() {
  // Named by the day it was set aside; a second one that day takes the next free number.
  // The rename never replaces a file already set aside.
  char day[16] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local) || std::strftime(day, sizeof day, "%Y-%m-%d", &local) == 0) {
    std::snprintf(day, sizeof day, "undated");
  }
  const std::string stem = path_ + ".unreadable-" + day;
  int error = 0;
  for (int n = 1; n <= 100; ++n) {
    const std::string aside = n == 1 ? stem : stem + "-" + std::to_string(n);
    int moved = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the no-replace rename: looked at first instead.
      if (platform::pathExists(aside)) {
        errno = EEXIST;
      } else {
        moved = std::rename(path_.c_str(), aside.c_str());
      }
    }
    if (moved == 0) {
      std::fprintf(stderr, "[ERROR] credential store %s could not be read: set aside as %s, a new one is written\n",
                   path_.c_str(), aside.c_str());
      return true;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  std::fprintf(stderr, "[ERROR] credentials not saved: the unreadable store %s could not be set aside (%s)\n",
               path_.c_str(), std::strerror(error));
  return false;
}

bool CredentialStorage::setDefaultCredential(const ProtectionSpace& space, const Credentials& credentials) {
  if (!fits(space, credentials)) {
    std::fprintf(stderr, "[ERROR] credentials for %.200s not saved: longer than %zu bytes\n", space.host.c_str(),
                 kMaxTextBytes);
    return false;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  std::optional<Spaces> spaces = read();
  // Writing the new credential over a file that could not be read would lose every other
  // one it may still hold: it goes aside first.
  if (!spaces) {
    if (!setAsideUnreadableFile()) return false;
    spaces.emplace();
  }
  keep(*spaces, space, credentials);
  return write(*spaces);
}

std::optional<Credentials> CredentialStorage::defaultCredential(const ProtectionSpace& space) const {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const auto& [known, kept] : read().value_or(Spaces{})) {
    if (known == space) return kept;
  }
  return std::nullopt;
}

void CredentialStorage::removeDefaultCredential(const ProtectionSpace& space) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Nothing is removed from a file that cannot be read, and it is left as it is.
  std::optional<Spaces> spaces = read();
  if (spaces && std::erase_if(*spaces, [&](const auto& entry) { return entry.first == space; }) > 0) {
    static_cast<void>(write(*spaces));
  }
}

}  // namespace net
