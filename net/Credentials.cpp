#include "net/Credentials.h"

#include <algorithm>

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

void CredentialStorage::setDefaultCredential(const ProtectionSpace& space, const Credentials& credentials) {
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto& [known, kept] : spaces_) {
    if (known == space) {
      kept = credentials;
      return;
    }
  }
  spaces_.emplace_back(space, credentials);
}

std::optional<Credentials> CredentialStorage::defaultCredential(const ProtectionSpace& space) const {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const auto& [known, kept] : spaces_) {
    if (known == space) return kept;
  }
  return std::nullopt;
}

void CredentialStorage::removeDefaultCredential(const ProtectionSpace& space) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::erase_if(spaces_, [&](const auto& entry) { return entry.first == space; });
}

void CredentialStorage::clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  spaces_.clear();
}

}  // namespace net
