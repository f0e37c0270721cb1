#include "server/LevelServer.h"

#include <microhttpd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "game/state/LevelCode.h"
#include "server/ConnectionGuard.h"
#include "server/DeadlineTimer.h"
#include "server/FolderLevelStore.h"
#include "server/LevelCheck.h"
#include "server/Listener.h"
#include "server/ReplyText.h"
#include "server/ScratchFolder.h"
#include "server/UploadForm.h"
#include "server/WorkerPool.h"

namespace levelserver {

namespace {

using Clock = std::chrono::steady_clock;

// Archives up to this size are checked ahead of larger ones, on a worker larger ones never
// take: a level as players make them is not held up behind a flood of heavy uploads.
constexpr std::size_t kSmallArchiveBytes = 64u << 10;

struct Reply {
  Reply(int status_, std::string body_, const char* contentType_ = "text/plain", bool close = false)
      : status(status_), body(std::move(body_)), contentType(contentType_), closeConnection(close) {}
  int status = 200;
  std::string body;
  std::shared_ptr<const std::string> file;  // a level's file: the body, shared with the store's cache
  const char* contentType = "text/plain";
  bool closeConnection = false;  // the body was not read to its end
  int retryAfter = 0;            // seconds, for 429 and 503
  std::string location;          // 302
  std::string cause;             // for the log: why it failed, when the body does not say it all
};

Reply busy(int status, const std::string& why, int retryAfter, bool closeConnection) {
  Reply reply{status, why};
  reply.retryAfter = retryAfter;
  reply.closeConnection = closeConnection;
  return reply;
}

Reply refused(const Refusal& r, bool closeConnection = false) {
  // The store unavailable for now: the client may try again later.
  if (r.status == 503) return busy(r.status, r.body, 5, closeConnection);
  Reply reply{r.status, r.body};
  reply.closeConnection = closeConnection;
  return reply;
}

Reply unavailable(std::string cause) {
  Reply reply = busy(503, "level store unavailable", 5, false);
  reply.cause = std::move(cause);
  return reply;
}

// One request from its request line to its reply.
struct Request {
  Clock::time_point start = Clock::now();
  bool seen = false;  // the handler has had its head
  std::string client;
  std::string method = "-";
  std::string path;
  ConnectionGuard::Connection* connection = nullptr;
  bool gzip = false;
  bool bodyAnnounced = false;

  // An upload.
  bool upload = false;
  bool holdsUploadSlot = false;
  bool multipart = false;
  bool countBytesAsTheyCome = false;  // no length announced: the day's bytes are taken as they arrive
  std::uint64_t received = 0;
  MHD_PostProcessor* post = nullptr;
  std::optional<UploadForm> form;
  std::string partName;  // of the part the form reads
  bool partOpen = false;
  std::uint64_t partBytes = 0;
  // Decided while the body came: the library answers only once it has the whole body, so
  // the rest is read (within the body's bound and the request's deadline) and dropped.
  std::optional<Reply> refusal;

  // The reply: decided by a worker while the connection is suspended, then queued.
  bool suspended = false;
  std::optional<Reply> pending;
  bool queued = false;
  int status = 0;
  std::size_t bytes = 0;
  std::string logReply;  // an upload's reply as text
  std::string cause;
};

// A request that waits on a worker with its connection suspended. It is answered once: by
// its worker, or at its deadline with 503 by the timer, whichever comes first. An upload's
// work, once begun, is never cut short: an upload told it failed must never be stored after.
struct Suspended {
  Suspended(MHD_Connection* c, Request* r) : connection(c), request(r) {}
  MHD_Connection* const connection;
  Request* const request;  // until answered: the reply resumes the connection, which ends the request
  std::mutex mutex;
  bool answered = false;
  bool begun = false;
  DeadlineTimer::Key deadline;

  // The first reply goes out; false when one went already (or the work has begun and may
  // not be cut).
  bool answer(Reply reply, bool unlessBegun = false) {
    std::lock_guard<std::mutex> lock(mutex);
    if (answered || (unlessBegun && begun)) return false;
    answered = true;
    request->pending = std::move(reply);
    MHD_resume_connection(connection);
    return true;
  }
  // A worker takes the request up: false when it was answered while it waited.
  bool begin() {
    std::lock_guard<std::mutex> lock(mutex);
    begun = true;
    return !answered;
  }
};

}  // namespace

struct LevelServer::Impl {
  ServerOptions options;
  RequestLog log;
  int listenFd = -1;
  MHD_Daemon* daemon = nullptr;
  ScratchFolder scratch;
  std::unique_ptr<LevelStore> store;
  std::vector<std::unique_ptr<LevelCheck>> checks;  // one per worker: checks run side by side
  std::unique_ptr<WorkerPool> checkPool;
  std::unique_ptr<WorkerPool> storePool;  // the shared store's network calls
  DeadlineTimer deadlines;                // answers what waits on a worker past its deadline
  std::unique_ptr<ConnectionGuard> guard;
  std::unique_ptr<ClientLimits> limits;
  std::mutex uploadsMutex;
  std::map<std::string, int> uploadsOf;  // uploads at once, by client

  std::mutex stopMutex;
  std::condition_variable stopWake;
  bool stopping = false;
  std::string failure;  // why the server stopped on its own: a store opened late refused

  MHD_Result onRequest(MHD_Connection* c, Request& r, const char* upload, std::size_t* uploadSize);
  std::optional<Reply> beginUpload(MHD_Connection* c, Request& r);
  std::optional<Reply> uploadBytes(Request& r, const char* data, std::size_t size);
  MHD_Result finishUpload(MHD_Connection* c, Request& r);
  MHD_Result answerWithoutBody(MHD_Connection* c, Request& r);
  MHD_Result serveGet(MHD_Connection* c, Request& r);
  Reply download(std::int32_t id, bool zip);
  Reply health();
  Reply storeAndAnswer(const UploadFields& fields, std::size_t worker);
  // Runs `work` on `pool` with the connection suspended; its reply is queued when it ends,
  // or 503 at the request's deadline if that comes first: while `work` waits for a worker,
  // and with `cutAtDeadline` while it runs too (its late reply is dropped).
  MHD_Result offload(MHD_Connection* c, Request& r, WorkerPool& pool, std::function<Reply(std::size_t)> work,
                     bool small, bool cutAtDeadline);
  MHD_Result respond(MHD_Connection* c, Request& r, Reply reply);
  void completed(Request& r, MHD_RequestTerminationCode toe, MHD_Connection* c);
  void releaseUploadSlot(Request& r);
};

namespace {

ConnectionGuard::Connection* connectionOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info == nullptr ? nullptr : static_cast<ConnectionGuard::Connection*>(info->socket_context);
}

std::string peerOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info == nullptr ? std::string() : addressText(info->client_addr);
}

const char* header(MHD_Connection* c, const char* name) {
  return MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
}

// The parts of the form, as the library's form reader finds them, handed to the game's
// form checker: a new part begins where its offset is back at 0.
MHD_Result onFormData(void* cls, MHD_ValueKind, const char* key, const char* filename, const char* contentType,
                      const char*, const char* data, std::uint64_t offset, std::size_t size) {
  Request& r = *static_cast<Request*>(cls);
  const std::string name = key == nullptr ? std::string() : key;
  // The reader may announce a part with a call of no bytes before its first bytes, both at
  // offset 0: that is still the same part.
  const bool announced = r.partOpen && r.partName == name && r.partBytes == 0;
  if (offset == 0 && !announced) {
    if (!r.form->beginPart(name, filename == nullptr ? std::string() : filename,
                           contentType == nullptr ? std::string() : contentType)) {
      return MHD_NO;
    }
    r.partName = name;
    r.partOpen = true;
    r.partBytes = 0;
  }
  r.partBytes += size;
  return size == 0 || r.form->append(data, size) ? MHD_YES : MHD_NO;
}

}  // namespace

void LevelServer::Impl::releaseUploadSlot(Request& r) {
  if (!r.holdsUploadSlot) return;
  r.holdsUploadSlot = false;
  std::lock_guard<std::mutex> lock(uploadsMutex);
  if (const auto it = uploadsOf.find(r.client); it != uploadsOf.end() && --it->second <= 0) uploadsOf.erase(it);
}

std::optional<Reply> LevelServer::Impl::beginUpload(MHD_Connection* c, Request& r) {
  // A body announced beyond the bound is refused before a byte of it is read.
  const char* announced = header(c, "Content-Length");
  std::uint64_t length = 0;
  if (announced != nullptr) {
    const std::size_t size = std::strlen(announced);
    const auto [at, error] = std::from_chars(announced, announced + size, length);
    if (error != std::errc() || at != announced + size) return Reply{400, "bad Content-Length", "text/plain", true};
    if (length > options.maxBodyBytes) return Reply{413, "body too large", "text/plain", true};
    // Nothing sent at all is what a lost form looks like: the game tries again.
    if (length == 0) return Reply{200, kEmptyReply};
  }
  {
    std::lock_guard<std::mutex> lock(uploadsMutex);
    int& mine = uploadsOf[r.client];
    if (options.uploadsAtOnce > 0 && mine >= options.uploadsAtOnce) {
      if (mine == 0) uploadsOf.erase(r.client);
      return busy(429, "too many uploads at once", 1, true);
    }
    ++mine;
    r.holdsUploadSlot = true;
  }
  if (const int wait = limits->takeUpload(r.client, length); wait > 0) {
    Reply reply = busy(429, "upload rate exceeded", wait, true);
    reply.cause = "uploads a minute or bytes a day of " + r.client + " used up";
    return reply;
  }
  r.countBytesAsTheyCome = announced == nullptr;
  const char* type = header(c, "Content-Type");
  r.multipart = type != nullptr && std::strncmp(type, "multipart/form-data", 19) == 0;
  if (r.multipart) {
    r.form.emplace(UploadLimits{});
    // Its buffer bounds a part's head.
    r.post = MHD_create_post_processor(c, 16 * 1024, onFormData, &r);
    if (r.post == nullptr) return Reply{400, "malformed multipart body", "text/plain", true};
  }
  return std::nullopt;
}

std::optional<Reply> LevelServer::Impl::uploadBytes(Request& r, const char* data, std::size_t size) {
  r.received += size;
  // A body without a length is held to the same bound as it comes.
  if (r.received > options.maxBodyBytes) return Reply{413, "body too large", "text/plain", true};
  if (r.countBytesAsTheyCome && !r.refusal) {
    if (const int wait = limits->takeBytes(r.client, size); wait > 0) {
      r.refusal = busy(429, "upload rate exceeded", wait, true);
      r.refusal->cause = "bytes a day of " + r.client + " used up";
    }
  }
  if (!r.multipart || r.refusal) return std::nullopt;
  if (MHD_post_process(r.post, data, size) != MHD_YES) {
    r.refusal = r.form->refused() ? refused(r.form->refusal(), true)
                                  : Reply{400, "malformed multipart body", "text/plain", true};
  }
  return std::nullopt;
}

MHD_Result LevelServer::Impl::finishUpload(MHD_Connection* c, Request& r) {
  if (r.refusal) return respond(c, r, std::move(*r.refusal));
  if (!r.multipart) {
    if (r.received == 0) return respond(c, r, Reply{200, kEmptyReply});
    return respond(c, r, Reply{415, "not a multipart form"});
  }
  const bool whole = MHD_destroy_post_processor(r.post) == MHD_YES;
  r.post = nullptr;
  if (r.form->refused()) return respond(c, r, refused(r.form->refusal()));
  if (!whole) return respond(c, r, Reply{400, "malformed multipart body"});
  std::optional<UploadFields> fields = r.form->finish();
  if (!fields) return respond(c, r, refused(r.form->refusal()));
  // Nothing is checked while the upload could only wait out a time-out of the store.
  if (std::optional<std::string> outage = store->knownOutage(LevelStore::Need::Upload)) {
    return respond(c, r, unavailable(std::move(*outage)));
  }
  const bool small = fields->archive.size() <= kSmallArchiveBytes;
  auto shared = std::make_shared<UploadFields>(std::move(*fields));
  r.form.reset();
  return offload(
      c, r, *checkPool, [this, shared](std::size_t worker) { return storeAndAnswer(*shared, worker); }, small, false);
}

Reply LevelServer::Impl::storeAndAnswer(const UploadFields& fields, std::size_t worker) {
  const std::optional<std::string> archive = scratch.write(fields.archive, ".zip");
  const std::optional<std::string> thumb = scratch.write(fields.thumbnail, ".jpg");
  auto dropScratch = [&] {
    if (archive) ::unlink(archive->c_str());
    if (thumb) ::unlink(thumb->c_str());
  };
  if (!archive || !thumb) {
    dropScratch();
    Reply reply{507, "no room to store the level"};
    reply.cause = "scratch files not written in " + scratch.path() + ": " + std::strerror(errno);
    return reply;
  }
  if (const std::optional<Refusal> bad = checks[worker]->check(*archive, scratch.freshPath(".unpacked"))) {
    dropScratch();
    return refused(*bad);
  }
  const LevelStore::Added added = store->add(fields, *archive, *thumb);
  if (added.refusal) {
    Reply reply = refused(*added.refusal);
    reply.cause = added.cause;
    return reply;
  }
  // A store answers ids of the level codes only; one beyond them would be a level no
  // player could ever fetch, told as stored without a code.
  const std::optional<std::string> code = encodeLevelCode(added.id);
  if (!code) {
    Reply reply{500, "no level code for the id"};
    reply.cause = "the store gave id " + std::to_string(added.id) + ", beyond the level codes";
    return reply;
  }
  return {200, "\"success:" + *code + "\""};
}

Reply LevelServer::Impl::download(std::int32_t id, bool zip) {
  LevelStore::Fetched fetched;
  if (id >= kFirstSharedLevelId && id < kLevelCodeIdCount) {
    fetched = store->fetch(id, zip ? LevelFileKind::Archive : LevelFileKind::Thumbnail);
  }
  switch (fetched.outcome) {
    case LevelStore::Fetched::Outcome::Missing:
      return {404, "no such level"};
    case LevelStore::Fetched::Outcome::Failed:
      return unavailable(std::move(fetched.cause));
    case LevelStore::Fetched::Outcome::Redirect: {
      Reply reply{302, std::string()};
      reply.location = fetched.location;
      return reply;
    }
    case LevelStore::Fetched::Outcome::Bytes:
      break;
  }
  Reply reply{200, std::string(), zip ? "application/zip" : "image/jpeg"};
  reply.file = std::move(fetched.bytes);
  return reply;
}

Reply LevelServer::Impl::health() {
  if (const std::optional<std::string> problem = store->healthProblem()) {
    Reply reply = busy(503, "unhealthy", 5, false);
    reply.cause = *problem;
    return reply;
  }
  return {200, "ok"};
}

MHD_Result LevelServer::Impl::serveGet(MHD_Connection* c, Request& r) {
  // Never behind other work: the store answers from what it knows, without waiting.
  if (r.path == "/healthz") return respond(c, r, health());
  // "/<1 to 9 digits>.zip" or ".jpg", nothing else.
  const std::string& p = r.path;
  const std::size_t dot = p.size() >= 6 ? p.size() - 4 : 0;
  const bool zip = dot > 0 && p.compare(dot, 4, ".zip") == 0;
  const bool jpg = dot > 0 && p.compare(dot, 4, ".jpg") == 0;
  std::int32_t id = -1;
  if ((zip || jpg) && p[0] == '/' && dot - 1 <= 9) {
    const auto [at, error] = std::from_chars(p.data() + 1, p.data() + dot, id);
    if (error != std::errc() || at != p.data() + dot || p[1] == '-' || p[1] == '+') id = -1;
  }
  if (id < 0) return respond(c, r, Reply{404, "no such level"});
  // The folder answers from this machine's disk at once; the shared store's calls go over
  // the network and wait on a worker, never on a thread that serves connections.
  if (options.storage != "shared") return respond(c, r, download(id, zip));
  if (std::optional<std::string> outage = store->knownOutage(LevelStore::Need::Download)) {
    return respond(c, r, unavailable(std::move(*outage)));
  }
  return offload(
      c, r, *storePool, [this, id, zip](std::size_t) { return download(id, zip); }, true, true);
}

MHD_Result LevelServer::Impl::answerWithoutBody(MHD_Connection* c, Request& r) {
  if (r.method == "GET" || r.method == "HEAD") return serveGet(c, r);
  return respond(c, r, Reply{404, "not found"});
}

MHD_Result LevelServer::Impl::offload(MHD_Connection* c, Request& r, WorkerPool& pool,
                                      std::function<Reply(std::size_t)> work, bool small, bool cutAtDeadline) {
  MHD_suspend_connection(c);
  r.suspended = true;
  if (r.connection != nullptr) guard->pause(r.connection, true);
  auto waiting = std::make_shared<Suspended>(c, &r);
  waiting->deadline =
      deadlines.at(r.start + std::chrono::seconds(options.requestDeadlineSeconds), [waiting, cutAtDeadline] {
        Reply late = busy(503, "server busy", 5, false);
        late.cause = "no answer within the request's deadline";
        waiting->answer(std::move(late), !cutAtDeadline);
      });
  const bool submitted = pool.trySubmit(
      [this, waiting, work = std::move(work)](std::optional<std::size_t> worker) {
        if (!worker) {
          waiting->answer(busy(503, "server stopping", 5, true));
        } else if (waiting->begin()) {
          waiting->answer(work(*worker));
        }
        deadlines.cancel(waiting->deadline);
      },
      small);
  if (!submitted) {
    Reply full = busy(503, "server busy", 5, false);
    full.cause = "work queue full";
    waiting->answer(std::move(full));
    deadlines.cancel(waiting->deadline);
  }
  return MHD_YES;
}

MHD_Result LevelServer::Impl::respond(MHD_Connection* c, Request& r, Reply reply) {
  r.queued = true;
  r.status = reply.status;
  const bool text = std::strcmp(reply.contentType, "text/plain") == 0;
  if (r.upload) r.logReply = reply.body;
  if (reply.status >= 400) r.cause = reply.cause.empty() ? reply.body : reply.cause;
  std::string body = std::move(reply.body);
  const char* encoding = nullptr;
  if (text && r.gzip && !body.empty()) {
    if (std::optional<std::string> z = gzipped(body)) {
      body = std::move(*z);
      encoding = "gzip";
    }
  }
  // The reply holds its bytes until the library has sent them.
  auto* owned = new std::shared_ptr<const std::string>(
      reply.file != nullptr ? std::move(reply.file) : std::make_shared<const std::string>(std::move(body)));
  r.bytes = (*owned)->size();
  MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
      (*owned)->size(), const_cast<char*>((*owned)->data()),
      [](void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); }, owned);
  if (response == nullptr) {
    delete owned;
    return MHD_NO;
  }
  MHD_add_response_header(response, "Content-Type", reply.contentType);
  if (encoding != nullptr) MHD_add_response_header(response, "Content-Encoding", encoding);
  if (!reply.location.empty()) MHD_add_response_header(response, "Location", reply.location.c_str());
  if (reply.retryAfter > 0) MHD_add_response_header(response, "Retry-After", std::to_string(reply.retryAfter).c_str());
  // After a refusal, or a reply to a request whose body nobody reads, the rest of the body
  // is never read as further requests.
  if (reply.closeConnection || (!r.upload && r.bodyAnnounced)) MHD_add_response_header(response, "Connection", "close");
  const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result LevelServer::Impl::onRequest(MHD_Connection* c, Request& r, const char* upload, std::size_t* uploadSize) {
  if (r.suspended) {
    // A worker finished: its reply goes out.
    r.suspended = false;
    if (r.connection != nullptr) guard->pause(r.connection, false);
    return respond(c, r, std::move(*r.pending));
  }
  if (!r.seen) {
    r.seen = true;
    r.connection = connectionOf(c);
    r.client = clientOf(peerOf(c), header(c, "X-Forwarded-For"), options.trustedProxies);
    r.gzip = acceptsGzip(header(c, "Accept-Encoding"));
    const char* length = header(c, "Content-Length");
    r.bodyAnnounced = header(c, "Transfer-Encoding") != nullptr || (length != nullptr && std::strcmp(length, "0") != 0);
    if (r.method == "POST" && r.path == "/rvlup") {
      r.upload = true;
      if (std::optional<Reply> early = beginUpload(c, r)) return respond(c, r, std::move(*early));
      return MHD_YES;
    }
    // A reply queued on the head alone makes the library close the connection after it:
    // a request without a body is answered on the next call, once the library holds all of
    // it, so a player's kept-alive connection serves the next download too. One with a
    // body where none belongs is answered at once and closed, its body never read.
    if (!r.bodyAnnounced) return MHD_YES;
    return answerWithoutBody(c, r);
  }
  if (!r.upload) {
    if (*uploadSize > 0) {
      *uploadSize = 0;  // a body where none belongs is dropped
      return MHD_YES;
    }
    return answerWithoutBody(c, r);
  }
  if (*uploadSize > 0) {
    const std::size_t size = *uploadSize;
    *uploadSize = 0;
    if (std::optional<Reply> beyond = uploadBytes(r, upload, size)) {
      // A body without a length beyond the bound: no answer can go out before its end, so
      // the connection is dropped.
      r.status = beyond->status;
      r.cause = "body beyond " + std::to_string(options.maxBodyBytes) + " bytes without a length: dropped";
      return MHD_NO;
    }
    return MHD_YES;
  }
  return finishUpload(c, r);
}

void LevelServer::Impl::completed(Request& r, MHD_RequestTerminationCode toe, MHD_Connection* c) {
  if (r.post != nullptr) MHD_destroy_post_processor(r.post);
  r.post = nullptr;
  releaseUploadSlot(r);
  if (r.connection != nullptr) guard->replied(r.connection);
  if (!log) return;
  if (r.status == 0) {
    // Refused by the HTTP layer before the handler saw it (a head beyond its bound, a
    // malformed one), or the client went away.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_HTTP_STATUS);
    r.status = info == nullptr ? 0 : static_cast<int>(info->http_status);
    if (r.client.empty()) r.client = peerOf(c);
  }
  if (r.cause.empty() && toe != MHD_REQUEST_TERMINATED_COMPLETED_OK) {
    switch (toe) {
      case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED:
        r.cause = "idle time-out";
        break;
      case MHD_REQUEST_TERMINATED_CLIENT_ABORT:
        r.cause = "client went away";
        break;
      case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN:
        r.cause = "server stopping";
        break;
      default:
        r.cause = r.status == 0 || r.status >= 400 ? "request head refused or connection broken (or past its deadline)"
                                                   : "connection broken";
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - r.start).count();
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.1fms", ms);
  std::string line = timestamp() + " " + (r.client.empty() ? "-" : r.client) + " " + printable(r.method, 16) + " " +
                     (r.path.empty() ? "-" : printable(r.path)) + " " + std::to_string(r.status) + " " +
                     std::to_string(r.bytes) + " " + duration;
  if (r.upload && r.queued) line += " " + printable(r.logReply);
  if (!r.cause.empty()) line += " cause=\"" + printable(r.cause, 400) + "\"";
  log(line);
}

LevelServer::LevelServer(ServerOptions options, RequestLog log) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->log = std::move(log);
}

LevelServer::~LevelServer() {
  stop();
  Impl& s = *impl_;
  // The workers end first: each resumes the connection it holds; then nothing is left for
  // the deadlines to answer.
  if (s.checkPool) s.checkPool->stop();
  if (s.storePool) s.storePool->stop();
  s.deadlines.stop();
  if (s.daemon != nullptr) MHD_stop_daemon(s.daemon);
  if (s.listenFd >= 0) ::close(s.listenFd);
}

bool LevelServer::start() {
  Impl& s = *impl_;
  const ServerOptions& o = s.options;
  // Scratch files of an earlier run are uploads that were never answered.
  if (!s.scratch.open(o.dataDir + "/tmp")) {
    error_ = "cannot make the folders of " + o.dataDir;
    return false;
  }
  std::unique_ptr<LevelStore> store;
  if (o.storage == "shared") {
    SharedStoreSettings shared = o.shared;
    shared.connections = std::max(1, o.threads);
    shared.withdrawalsDir = o.dataDir + "/withdrawn";
    shared.log = [&s](const std::string& line) {
      if (s.log) s.log(timestamp() + " " + line);
    };
    store = std::make_unique<SharedLevelStore>(std::move(shared));
  } else {
    store = std::make_unique<FolderLevelStore>(o.dataDir, o.downloadCacheBytes);
  }
  // A shared store that answered nothing at the start and refuses once it answers (a wrong
  // password, a bucket not ours) stops the server with its reason.
  store->whenRefusedLater([this](const std::string& why) {
    {
      std::lock_guard<std::mutex> lock(impl_->stopMutex);
      impl_->failure = why;
    }
    stop();
  });
  {
    // A stop from now on reaches the store's opening too.
    std::lock_guard<std::mutex> lock(s.stopMutex);
    if (s.stopping) return false;
    s.store = std::move(store);
  }
  if (!s.store->open()) {
    if (!stopped()) error_ = s.store->error();
    return false;
  }
  if (stopped()) return false;
  bool ipv6 = false;
  s.listenFd = listenOn(o.host, o.port, port_, ipv6, error_);
  if (s.listenFd < 0) return false;

  const auto workers = static_cast<std::size_t>(std::max(1, o.checkWorkers));
  for (std::size_t i = 0; i < workers; ++i) s.checks.push_back(std::make_unique<LevelCheck>());
  s.checkPool = std::make_unique<WorkerPool>(workers, static_cast<std::size_t>(std::max(1, o.checkQueue)));
  const auto storeThreads = static_cast<std::size_t>(std::max(1, o.threads));
  s.storePool = std::make_unique<WorkerPool>(storeThreads, 16 * storeThreads);
  ConnectionGuard::Settings guarded;
  guarded.deadline = std::chrono::seconds(o.requestDeadlineSeconds);
  guarded.perAddress = o.connectionsPerAddress;
  guarded.trustedPeers = o.trustedProxies;
  s.guard = std::make_unique<ConnectionGuard>(std::move(guarded));
  s.limits = std::make_unique<ClientLimits>(o.rates);

  const MHD_AcceptPolicyCallback admit = [](void* cls, const sockaddr* address, socklen_t) {
    return static_cast<Impl*>(cls)->guard->admit(addressText(address)) ? MHD_YES : MHD_NO;
  };
  const MHD_AccessHandlerCallback handle = [](void* cls, MHD_Connection* c, const char*, const char* method,
                                              const char*, const char* upload, std::size_t* uploadSize,
                                              void** context) {
    auto* r = static_cast<Request*>(*context);
    if (r == nullptr) return MHD_NO;
    if (!r->seen) r->method = method;
    return static_cast<Impl*>(cls)->onRequest(c, *r, upload, uploadSize);
  };
  using UriLog = void* (*)(void*, const char*, MHD_Connection*);
  const UriLog begin = [](void*, const char* uri, MHD_Connection*) -> void* {
    auto* r = new Request;
    r->path = uri == nullptr ? std::string() : uri;
    return r;
  };
  const MHD_RequestCompletedCallback done = [](void* cls, MHD_Connection* c, void** context,
                                               MHD_RequestTerminationCode toe) {
    auto* r = static_cast<Request*>(*context);
    if (r == nullptr) return;
    static_cast<Impl*>(cls)->completed(*r, toe, c);
    delete r;
    *context = nullptr;
  };
  const MHD_NotifyConnectionCallback connections = [](void* cls, MHD_Connection* c, void** context,
                                                      MHD_ConnectionNotificationCode code) {
    Impl& impl = *static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      *context = impl.guard->opened(fd == nullptr ? -1 : fd->connect_fd, peerOf(c));
    } else if (*context != nullptr) {
      impl.guard->closed(static_cast<ConnectionGuard::Connection*>(*context));
      *context = nullptr;
    }
  };
  // Turbo: accepted sockets are made non-blocking as they are accepted, without further calls.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME;
  if (ipv6) flags |= MHD_USE_IPv6;
  s.daemon = MHD_start_daemon(
      flags, 0, admit, &s, handle, &s, MHD_OPTION_LISTEN_SOCKET, s.listenFd, MHD_OPTION_THREAD_POOL_SIZE,
      static_cast<unsigned>(std::max(1, o.threads)), MHD_OPTION_CONNECTION_MEMORY_LIMIT, o.maxHeadBytes,
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(o.maxConnections), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(o.idleSeconds), MHD_OPTION_URI_LOG_CALLBACK, begin, &s, MHD_OPTION_NOTIFY_COMPLETED, done,
      &s, MHD_OPTION_NOTIFY_CONNECTION, connections, &s, MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
  if (s.daemon == nullptr) {
    error_ = "cannot serve HTTP on " + o.host + ":" + std::to_string(port_);
    return false;
  }
  return true;
}

std::optional<std::string> LevelServer::waitingFor() {
  Impl& s = *impl_;
  if (s.options.storage != "shared" || !s.store) return std::nullopt;
  return s.store->knownOutage(LevelStore::Need::Upload);
}

void LevelServer::run() {
  Impl& s = *impl_;
  std::unique_lock<std::mutex> lock(s.stopMutex);
  s.stopWake.wait(lock, [&s] { return s.stopping; });
  if (!s.failure.empty()) error_ = s.failure;
}

void LevelServer::stop() {
  Impl& s = *impl_;
  LevelStore* store = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.stopMutex);
    s.stopping = true;
    store = s.store.get();
  }
  s.stopWake.notify_all();
  // A start waiting on a database or a store that does not answer ends at once.
  if (store != nullptr) store->stop();
}

bool LevelServer::refusedNewerData() const {
  std::lock_guard<std::mutex> lock(impl_->stopMutex);
  return impl_->store != nullptr && impl_->store->newerData();
}

bool LevelServer::stopped() const {
  std::lock_guard<std::mutex> lock(impl_->stopMutex);
  return impl_->stopping;
}

}  // namespace levelserver
