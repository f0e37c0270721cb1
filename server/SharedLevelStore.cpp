#include "server/SharedLevelStore.h"

#include <unistd.h>

#include <chrono>

namespace levelserver {

namespace {

// How long a download's redirect stays good: long enough for a slow start on a phone.
constexpr std::int64_t kRedirectSeconds = 15 * 60;

}  // namespace

SharedLevelStore::SharedLevelStore(SharedStoreSettings settings)
    : settings_(std::move(settings)),
      index_(settings_.postgresql, settings_.connections),
      objects_(settings_.objects) {}

SharedLevelStore::~SharedLevelStore() {
  {
    std::lock_guard<std::mutex> lock(sweeperMutex_);
    stopping_ = true;
  }
  sweeperWake_.notify_all();
  if (sweeper_.joinable()) sweeper_.join();
}

std::string SharedLevelStore::keyOf(std::int32_t id, LevelFileKind kind) {
  return "levels/" + std::to_string(id) + "." + extensionOf(kind);
}

bool SharedLevelStore::open() {
  if (!index_.open(error_) || !objects_.open(error_)) return false;
  sweep();
  sweeper_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(sweeperMutex_);
    while (!sweeperWake_.wait_for(lock, std::chrono::minutes(1), [this] { return stopping_; })) {
      lock.unlock();
      sweep();
      lock.lock();
    }
  });
  return true;
}

int SharedLevelStore::sweep() {
  // The note goes first: an upload still running after it finds its note gone and drops
  // its own objects, so nothing it writes later is left behind either.
  const std::vector<std::int32_t> abandoned = index_.takeStale(settings_.orphanGraceSeconds);
  for (std::int32_t id : abandoned) {
    objects_.remove(keyOf(id, LevelFileKind::Archive));
    objects_.remove(keyOf(id, LevelFileKind::Thumbnail));
  }
  return static_cast<int>(abandoned.size());
}

LevelStore::Added SharedLevelStore::add(const UploadFields& fields, const std::string& archiveScratch,
                                        const std::string& thumbScratch) {
  Added added;
  auto done = [&](std::optional<Refusal> refusal) {
    ::unlink(archiveScratch.c_str());
    ::unlink(thumbScratch.c_str());
    added.refusal = std::move(refusal);
    return added;
  };
  const std::optional<PostgresIndex::Reserved> reserved = index_.reserve();
  if (!reserved) return done(Refusal{500, "index unreachable"});
  if (reserved->full) return done(Refusal{507, "every level code is taken"});
  added.id = reserved->id;
  const std::string zipKey = keyOf(added.id, LevelFileKind::Archive);
  const std::string jpgKey = keyOf(added.id, LevelFileKind::Thumbnail);
  auto dropObjects = [&] {
    objects_.remove(zipKey);
    objects_.remove(jpgKey);
  };
  // The note stays: should a delete here fail too, the sweep deletes the objects later.
  if (!objects_.put(zipKey, archiveScratch, "application/zip") || !objects_.put(jpgKey, thumbScratch, "image/jpeg")) {
    dropObjects();
    return done(Refusal{500, "level files not stored"});
  }
  switch (index_.commit(added.id, fields)) {
    case PostgresIndex::Committed::Stored:
      return done(std::nullopt);
    case PostgresIndex::Committed::ValueRefused:
      dropObjects();
      return done(Refusal{400, "a value is not UTF-8 text"});
    case PostgresIndex::Committed::NoteGone:
    case PostgresIndex::Committed::Failed:
      break;
  }
  dropObjects();
  return done(Refusal{500, "index write failed"});
}

LevelStore::Fetched SharedLevelStore::fetch(std::int32_t id, LevelFileKind kind) {
  Fetched fetched;
  switch (index_.find(id)) {
    case PostgresIndex::Lookup::Missing:
      return fetched;
    case PostgresIndex::Lookup::Failed:
      fetched.outcome = Fetched::Outcome::Failed;
      return fetched;
    case PostgresIndex::Lookup::Found:
      break;
  }
  if (settings_.redirectDownloads) {
    fetched.outcome = Fetched::Outcome::Redirect;
    fetched.location = objects_.presignedUrl(keyOf(id, kind), kRedirectSeconds);
    return fetched;
  }
  // A row whose object is gone is the store's fault, not a level that never was.
  fetched.outcome = objects_.get(keyOf(id, kind), fetched.bytes) == ObjectStore::Got::Found ? Fetched::Outcome::Bytes
                                                                                            : Fetched::Outcome::Failed;
  return fetched;
}

std::int64_t SharedLevelStore::levelCount() { return index_.count(); }

}  // namespace levelserver
