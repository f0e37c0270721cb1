#include "server/LevelServer.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "game/state/LevelCode.h"
#include "server/FolderLevelStore.h"
#include "server/LevelCheck.h"
#include "server/ScratchFolder.h"
#include "server/UploadForm.h"

namespace levelserver {

namespace {

struct Reply {
  int status = 200;
  std::string body;
  bool closeConnection = false;  // the body was not read to its end
};

// A path as the log may show it: one line, whatever the client sent.
std::string printable(std::string text) {
  if (text.size() > 200) text.resize(200);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

Reply refused(const Refusal& r, bool closeConnection = false) { return {r.status, r.body, closeConnection}; }

// The upload's reply as the handler made it. The logger sees the body as it went out, which
// is gzip or brotli bytes when the client accepts them (the game does); the logger runs on
// the handler's thread right after it, and takes the text so that no later request on the
// thread sees it.
thread_local std::optional<std::string> uploadReplyText;

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

struct LevelServer::Impl {
  ServerOptions options;
  RequestLog log;
  httplib::Server http;
  int listeningSocket = -1;
  ScratchFolder scratch;
  std::unique_ptr<LevelStore> store;
  LevelCheck check;

  Reply upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
  void download(const httplib::Request& req, httplib::Response& res);
};

Reply LevelServer::Impl::upload(const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
  // A body announced beyond the bound is refused before a byte of it is read.
  const std::string announced = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  if (!announced.empty()) {
    const auto [at, error] = std::from_chars(announced.data(), announced.data() + announced.size(), length);
    if (error != std::errc() || at != announced.data() + announced.size()) return {400, "bad Content-Length", true};
    if (length > options.maxBodyBytes) return {413, "body too large", true};
  }
  // Nothing sent at all is what a lost form looks like: the game tries again.
  if (!announced.empty() && length == 0) return {200, kEmptyReply};
  if (!req.is_multipart_form_data()) {
    std::size_t bytes = 0;
    const bool read = reader([&](const char*, std::size_t size) {
      bytes += size;
      return true;
    });
    if (!read) return {res.status == 413 ? 413 : 400, "body not read", true};
    if (bytes == 0) return {200, kEmptyReply};
    return {415, "not a multipart form"};
  }

  UploadForm form(UploadLimits{});
  const bool read = reader(
      [&](const httplib::MultipartFormData& part) {
        return form.beginPart(part.name, part.filename, part.content_type);
      },
      [&](const char* data, std::size_t size) { return form.append(data, size); });
  if (form.refused()) return refused(form.refusal(), true);
  if (!read) return {res.status == 413 ? 413 : 400, "malformed multipart body", true};
  const std::optional<UploadFields> fields = form.finish();
  if (!fields) return refused(form.refusal());

  const std::optional<std::string> archive = scratch.write(fields->archive, ".zip");
  const std::optional<std::string> thumb = scratch.write(fields->thumbnail, ".jpg");
  auto dropScratch = [&] {
    if (archive) ::unlink(archive->c_str());
    if (thumb) ::unlink(thumb->c_str());
  };
  if (!archive || !thumb) {
    dropScratch();
    return {507, "no room to store the level"};
  }
  if (const std::optional<Refusal> bad = check.check(*archive, scratch.freshPath(".unpacked"))) {
    dropScratch();
    return refused(*bad);
  }
  const LevelStore::Added added = store->add(*fields, *archive, *thumb);
  if (added.refusal) return refused(*added.refusal);
  return {200, "\"success:" + encodeLevelCode(added.id).value_or("") + "\""};
}

void LevelServer::Impl::download(const httplib::Request& req, httplib::Response& res) {
  const std::string digits = req.matches[1];
  const bool zip = req.matches[2] == "zip";
  std::int32_t id = -1;
  std::from_chars(digits.data(), digits.data() + digits.size(), id);
  LevelStore::Fetched fetched;
  if (id >= kFirstSharedLevelId && id < kLevelCodeIdCount) {
    fetched = store->fetch(id, zip ? LevelFileKind::Archive : LevelFileKind::Thumbnail);
  }
  switch (fetched.outcome) {
    case LevelStore::Fetched::Outcome::Missing:
      res.status = 404;
      res.set_content("no such level", "text/plain");
      break;
    case LevelStore::Fetched::Outcome::Failed:
      res.status = 503;
      res.set_content("level store unavailable", "text/plain");
      break;
    case LevelStore::Fetched::Outcome::Redirect:
      res.set_redirect(fetched.location, 302);
      break;
    case LevelStore::Fetched::Outcome::Bytes:
      res.set_content(std::move(fetched.bytes), zip ? "application/zip" : "image/jpeg");
      break;
  }
}

LevelServer::LevelServer(ServerOptions options, RequestLog log) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->log = std::move(log);
}

LevelServer::~LevelServer() = default;

bool LevelServer::start() {
  Impl& s = *impl_;
  // Scratch files of an earlier run are uploads that were never answered.
  if (!s.scratch.open(s.options.dataDir + "/tmp")) {
    error_ = "cannot make the folders of " + s.options.dataDir;
    return false;
  }
  if (s.options.storage == "shared") {
    SharedStoreSettings shared = s.options.shared;
    shared.connections = std::max(1, s.options.threads);
    s.store = std::make_unique<SharedLevelStore>(std::move(shared));
  } else {
    s.store = std::make_unique<FolderLevelStore>(s.options.dataDir);
  }
  if (!s.store->open()) {
    error_ = s.store->error();
    return false;
  }
  const int threads = std::max(1, s.options.threads);
  s.http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.http.set_payload_max_length(s.options.maxBodyBytes);
  // A reply goes out as its head and then its body: without this every small download
  // waits for the client's delayed acknowledgement (about 40 ms on Linux).
  s.http.set_tcp_nodelay(true);
  // The game waits 20 seconds without progress; so does the server for the rest of a body.
  s.http.set_read_timeout(20, 0);
  s.http.set_write_timeout(20, 0);
  s.http.Post("/rvlup",
              [&s](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                const Reply reply = s.upload(req, res, reader);
                res.status = reply.status;
                res.set_content(reply.body, "text/plain");
                uploadReplyText = reply.body;
                if (reply.closeConnection) res.set_header("Connection", "close");
              });
  s.http.Get(R"(/(\d{1,9})\.(zip|jpg))",
             [&s](const httplib::Request& req, httplib::Response& res) { s.download(req, res); });
  s.http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(std::to_string(res.status), "text/plain");
  });
  s.http.set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
    if (!s.log) return;
    std::string line = timestamp() + " " + req.remote_addr + " " + printable(req.method) + " " + printable(req.path) +
                       " " + std::to_string(res.status) + " " + std::to_string(res.body.size());
    std::optional<std::string> reply = std::exchange(uploadReplyText, std::nullopt);
    if (req.path == "/rvlup") {
      // A reply the server made before the handler ran (a refused body) is plain text
      // unless it went out encoded; an encoded one is named, never printed.
      const std::string encoding = res.get_header_value("Content-Encoding");
      if (!reply && encoding.empty()) reply = res.body;
      line += " " + (reply ? printable(*reply) : "(" + printable(encoding) + " reply)");
    }
    s.log(line);
  });
  s.http.set_socket_options([&s](int fd) {
    httplib::default_socket_options(fd);
    s.listeningSocket = fd;
  });
  port_ = s.options.port == 0 ? s.http.bind_to_any_port(s.options.host)
                              : (s.http.bind_to_port(s.options.host, s.options.port) ? s.options.port : -1);
  if (port_ <= 0) {
    error_ = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port);
    return false;
  }
  // The library listens with a queue of five connections: when more players than that
  // connect in the same moment, the kernel drops the rest of their handshakes and some of
  // them lose their request. Listening again on the same socket only lengthens the queue.
  if (s.listeningSocket >= 0 && ::listen(s.listeningSocket, SOMAXCONN) != 0) {
    error_ = "cannot listen on " + s.options.host + ":" + std::to_string(port_);
    return false;
  }
  return true;
}

void LevelServer::run() { impl_->http.listen_after_bind(); }

void LevelServer::stop() { impl_->http.stop(); }

}  // namespace levelserver
