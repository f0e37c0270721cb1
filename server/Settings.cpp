/*
 * Turns settings into ServerOptions through a table of named setters, one per key written with
 * underscores. applySetting finds a key's setter, which parses and range-checks the value.
 * readSettingsFile reads a bounded file, strips comments and blanks, and feeds each "key = value"
 * line to applySetting, stopping at the first bad one. checkSettings runs afterwards on the
 * finished options, because the shared store's rules span several keys that may come in any order.
 * settingsHelp is the usage text for both the command line and the file.
 */
#include "server/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <optional>
#include <sstream>

#include "server/ClientLimits.h"

namespace levelserver {

namespace {

// from_chars must consume the whole text and the number must lie in [low, high], both ends
// included; on any failure `out` keeps its old value. For example, "80x" stops at 'x' and fails, a
// port of "70000" is out of range, and a leading space or '+' is refused, so values are trimmed
// first.
template <typename T>
bool parseNumber(const std::string& text, T& out, T low, T high) {
  T n{};
  const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || at != text.data() + text.size() || n < low || n > high) return false;
  out = n;
  return true;
}

// Strips spaces, tabs and carriage returns, so a file saved with CRLF line ends parses the same
// way; "  a b \r" gives "a b", and an all-blank text gives "".
std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

using Setter = std::function<bool(ServerOptions&, const std::string&)>;

// A key's name is compared exactly, with underscores, against what the file or caller passes.
struct Key {
  const char* name;
  Setter set;
};

// Builds a setter from a pointer to a string member; every value is taken, the empty one included.
Setter text(std::string ServerOptions::*field) {
  return [field](ServerOptions& o, const std::string& v) {
    o.*field = v;
    return true;
  };
}

// The same for a field of the object store's settings, which sit inside options.shared.objects.
Setter sharedText(std::string ObjectStoreSettings::*field) {
  return [field](ServerOptions& o, const std::string& v) {
    o.shared.objects.*field = v;
    return true;
  };
}

// Searched from the top by applySetting; each setter returns false to reject its value, and the
// caller then turns that into an error.
const Key kKeys[] = {
    {"data", text(&ServerOptions::dataDir)},
    {"host", text(&ServerOptions::host)},
    {"port", [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.port, 0, 65535); }},
    {"max_body",
     [](ServerOptions& o, const std::string& v) {
       return parseNumber<std::size_t>(v, o.maxBodyBytes, 1, std::size_t{1} << 40);
     }},
    {"threads", [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.threads, 1, 1024); }},
    {"storage",
     [](ServerOptions& o, const std::string& v) {
       o.storage = v;
       // Only "folder" and "shared" are accepted.
       return v == "folder" || v == "shared";
     }},
    {"postgresql",
     [](ServerOptions& o, const std::string& v) {
       // The connection text is stored as given; whether it is present is checked later in
       // checkSettings.
       o.shared.postgresql = v;
       return true;
     }},
    {"s3_endpoint", sharedText(&ObjectStoreSettings::endpoint)},
    {"s3_bucket", sharedText(&ObjectStoreSettings::bucket)},
    {"s3_access_key", sharedText(&ObjectStoreSettings::accessKey)},
    {"s3_secret_key", sharedText(&ObjectStoreSettings::secretKey)},
    {"s3_public_url", sharedText(&ObjectStoreSettings::publicBase)},
    {"downloads",
     [](ServerOptions& o, const std::string& v) {
       o.shared.redirectDownloads = v == "redirect";
       // "redirect" turns redirects on and "stream" turns them off; any other word is refused.
       return v == "redirect" || v == "stream";
     }},
    {"orphan_grace",
     [](ServerOptions& o, const std::string& v) {
       // Capped at a week here. The lower bound depends on the time-outs set by other keys, so
       // checkSettings checks it once every key has been read.
       return parseNumber(v, o.shared.orphanGraceSeconds, 0, 7 * 24 * 3600);
     }},
    // The shared store's deadlines and the object store's addressing.
    {"db_timeout",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.shared.indexTimeoutSeconds, 1, 600); }},
    {"s3_timeout",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.shared.objects.timeoutSeconds, 1, 600); }},
    {"sweep_interval",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.shared.sweepSeconds, 1, 24 * 3600); }},
    {"s3_addressing",
     [](ServerOptions& o, const std::string& v) {
       using A = ObjectStoreSettings::Addressing;
       // An unknown word would map to Auto, but the next line refuses it, so only the three names
       // pass.
       o.shared.objects.addressing = v == "path" ? A::Path : v == "host" ? A::Host : A::Auto;
       return v == "auto" || v == "path" || v == "host";
     }},
    // What one client may take.
    {"max_head",
     [](ServerOptions& o, const std::string& v) {
       // A head buffer smaller than 4096 bytes or larger than 1 MiB is refused.
       return parseNumber<std::size_t>(v, o.maxHeadBytes, 4096, std::size_t{1} << 20);
     }},
    {"request_deadline",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.requestDeadlineSeconds, 1, 24 * 3600); }},
    {"idle_timeout", [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.idleSeconds, 1, 3600); }},
    {"connections_per_address",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.connectionsPerAddress, 0, 1000000); }},
    {"max_connections",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.maxConnections, 1, 1000000); }},
    {"download_cache",
     [](ServerOptions& o, const std::string& v) {
       // Zero is allowed here, and the help text gives it as no cache.
       return parseNumber<std::size_t>(v, o.downloadCacheBytes, 0, std::size_t{1} << 40);
     }},
    {"check_workers", [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.checkWorkers, 1, 256); }},
    {"check_queue", [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.checkQueue, 1, 100000); }},
    {"uploads_at_once",
     [](ServerOptions& o, const std::string& v) { return parseNumber(v, o.uploadsAtOnce, 0, 100000); }},
    {"uploads_per_minute",
     [](ServerOptions& o, const std::string& v) { return parseNumber<double>(v, o.rates.uploadsPerMinute, 0, 1e6); }},
    {"upload_bytes_per_day",
     [](ServerOptions& o, const std::string& v) {
       // The bound, 2^50, keeps a daily byte budget far from overflowing the 64-bit counter type.
       return parseNumber<std::uint64_t>(v, o.rates.uploadBytesPerDay, 0, std::uint64_t{1} << 50);
     }},
    {"trusted_proxies",
     [](ServerOptions& o, const std::string& v) {
       // Clearing first makes a later setting replace the list rather than add to it. An empty
       // value leaves no proxies, because getline yields nothing, and a trailing comma adds no
       // item.
       o.trustedProxies.clear();
       std::istringstream list(v);
       for (std::string item; std::getline(list, item, ',');) {
         // Each comma-separated item is trimmed and passed to normalAddress; any item for which
         // that returns empty rejects the whole value.
         const std::string address = normalAddress(trimmed(item));
         if (address.empty()) return false;
         o.trustedProxies.insert(address);
       }
       return true;
     }},
};

}  // namespace

// Scans the table for the exact key. An unknown key and a refused value each give a different
// error message, and in both cases the caller's options may already hold changes from settings
// applied earlier.
bool applySetting(ServerOptions& options, const std::string& key, const std::string& value, std::string& error) {
  for (const Key& k : kKeys) {
    if (key != k.name) continue;
    if (k.set(options, value)) return true;
    error = "bad value for " + key + ": " + value;
    return false;
  }
  error = "unknown setting " + key;
  return false;
}

namespace {

// Far more than every setting with a comment each: anything larger is no settings file.
constexpr std::size_t kSettingsFileLimit = 64 * 1024;

// The whole file, read from a pipe as well (--config <(...)); nothing for a folder, an
// error, or a file beyond the bound (an endless device among them).
std::optional<std::string> settingsText(const std::string& path, std::string& error) {
  // A folder is refused up front, since it opens but cannot be read as text; the size from fstat
  // is not used, so pipes and process substitution still work.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text;
  std::string why;
  char chunk[4096];
  // Reads until end of file and retries reads that a signal interrupted.
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = "cannot read " + path;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    // The check comes after each append, so an endless source such as a device stops after at most
    // one 4096-byte chunk past the bound.
    if (text.size() > kSettingsFileLimit) {
      why = path + " holds more than " + std::to_string(kSettingsFileLimit) + " bytes: no settings file";
      break;
    }
  }
  ::close(fd);
  // `why` holds a read error or the oversize message; the partial text is dropped in both cases.
  if (!why.empty()) {
    error = why;
    return std::nullopt;
  }
  return text;
}

}  // namespace

// Applies the lines in file order to `options`; a later line with the same key overrides an
// earlier one.
bool readSettingsFile(const std::string& path, ServerOptions& options, std::string& error) {
  const std::optional<std::string> text = settingsText(path, error);
  if (!text) return false;
  std::istringstream in(*text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // '#' starts a comment anywhere on the line, even inside a value, so a value can never contain
    // it: "port = 8733 # local" gives "port = 8733".
    const std::string content = trimmed(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    // The split is at the first '=', so a value may hold more of them: "postgresql = host=db
    // dbname=levels" gives key "postgresql" and value "host=db dbname=levels".
    const std::size_t equals = content.find('=');
    std::string why;
    if (equals == std::string::npos) {
      why = "not \"key = value\"";
    } else if (applySetting(options, trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1)), why)) {
      continue;
    }
    // The error names the file and a 1-based line number; lines before the failing one have
    // already been applied.
    error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  }
  return true;
}

// Only shared storage has requirements here; the first missing one found is the one reported.
bool checkSettings(const ServerOptions& options, std::string& error) {
  if (options.storage != "shared") return true;
  if (options.shared.postgresql.empty())
    error = "a shared store needs postgresql";
  else if (options.shared.objects.endpoint.empty())
    error = "a shared store needs s3_endpoint";
  else if (options.shared.objects.bucket.empty())
    error = "a shared store needs s3_bucket";
  else if (options.shared.orphanGraceSeconds < leastOrphanGraceSeconds(options.shared))
    // An upload under way is never swept, whatever the grace: its deadline guards it. The
    // least grace leaves a failed upload its whole time, its own deletes included, and is the
    // only guard of a note of the earliest versions, which has no deadline.
    error = "orphan_grace " + std::to_string(options.shared.orphanGraceSeconds) +
            " s is below the upload budget plus the deletes' time-outs (" +
            std::to_string(uploadBudgetSeconds(options.shared)) + " s + " +
            std::to_string(deletesSeconds(options.shared)) +
            " s = " + std::to_string(leastOrphanGraceSeconds(options.shared)) +
            " s): a sweep sooner would race a failed upload deleting its own files, and take notes of the earliest"
            " versions, which have no deadline, while their uploads may be under way";
  // The result is read from `error`, so the caller must pass it in empty.
  return error.empty();
}

// The defaults named in this text are not set by this file. The least grace works out from the
// default time-outs (db 5, s3 10): 2 × 5 + 3 × 10 + 1 + 2 × (10 + 1) = 63.
const char* settingsHelp() {
  return "Settings, on the command line as below or in the --config file as \"key = value\"\n"
         "lines with the key's dashes as underscores (\"max_body = 6291456\"; \"#\" starts a\n"
         "comment). The command line overrides the file.\n"
         "  --data DIR           data folder (default $XDG_DATA_HOME/rallyvane-levelserver,\n"
         "                       $XDG_DATA_HOME defaulting to ~/.local/share)\n"
         "  --host ADDRESS       address to listen on (default 127.0.0.1)\n"
         "  --port N             port to listen on (default 8733; 0 picks a free one)\n"
         "  --max-body BYTES     largest upload body taken (default 6291456)\n"
         "  --threads N          threads serving connections, each serving many (default 16)\n"
         "  --storage KIND       where the levels are kept:\n"
         "                         folder  the index (SQLite) and the files in the data folder;\n"
         "                                 one process owns them (the default)\n"
         "                         shared  the index in PostgreSQL and the files in an S3-\n"
         "                                 compatible object store, so that several processes\n"
         "                                 behind a load balancer serve the same levels; the\n"
         "                                 data folder holds only uploads being checked\n"
         "With --storage shared:\n"
         "  --postgresql TEXT    libpq connection string, e.g. \"host=db port=5432 dbname=levels\n"
         "                       user=levels\" (its password in ~/.pgpass); the schema is made\n"
         "                       and brought up to date at the start\n"
         "  --s3-endpoint HOST[:PORT]  the object store\n"
         "  --s3-addressing HOW  where the bucket's name goes: path (HOST/BUCKET/...), host\n"
         "                       (BUCKET.HOST/..., names the system cannot find taken to be\n"
         "                       HOST) or auto (default: path for an IP address, else host)\n"
         "  --s3-bucket NAME     bucket of the files (default rallyvane-levels; made if missing)\n"
         "  --s3-access-key KEY, --s3-secret-key SECRET  the store's keys (keep them in the\n"
         "                       file, not on a command line others can see)\n"
         "  --downloads HOW      stream: the server fetches the file and sends it (default);\n"
         "                       redirect: answers 302 to a URL of the store signed for 15\n"
         "                       minutes (the game follows redirects)\n"
         "  --s3-public-url URL  where players reach the store when redirected\n"
         "                       (default http://<s3_endpoint>)\n"
         "  --orphan-grace SECONDS  files of an upload killed between its files and its row\n"
         "                       are never served; they are deleted once this old and past\n"
         "                       the upload's deadline (default 900; checked at the start and\n"
         "                       every --sweep-interval). An upload under way is never swept,\n"
         "                       whatever the grace. At least the upload's budget and two\n"
         "                       deletes, 2 x db-timeout + 3 x s3-timeout + 1 + 2 x\n"
         "                       (s3-timeout + 1), 63 by default: a failed upload deletes its\n"
         "                       own files first, and notes of the earliest versions have no\n"
         "                       deadline\n"
         "  --sweep-interval SECONDS  how often abandoned uploads are looked for (default 60)\n"
         "  --db-timeout SECONDS every call to PostgreSQL: connecting, waiting for a free\n"
         "                       connection, a statement (default 5)\n"
         "  --s3-timeout SECONDS a request to the object store silent this long has failed\n"
         "                       (default 10). An upload takes at most 2 x db-timeout +\n"
         "                       3 x s3-timeout between its id and its code: keep a load\n"
         "                       balancer's read time-out above it (nginx's is 60 s)\n"
         "What one client may take (beyond it: 413, 429 or 503 with Retry-After):\n"
         "  --max-head BYTES     memory of one connection, which its request head (request\n"
         "                       line and headers) must fit in with room to spare (default\n"
         "                       32768); a larger head is refused with 431\n"
         "  --request-deadline SECONDS  a whole request, from the connection's opening or its\n"
         "                       last reply to the end of the next reply, however steadily the\n"
         "                       client trickles (default 60); a request still waiting for a\n"
         "                       worker or a download for the shared store then gets 503 (an\n"
         "                       upload's check and storing, once begun, run to their end)\n"
         "  --idle-timeout SECONDS  a connection that sends and takes nothing (default 15)\n"
         "  --connections-per-address N  open connections of one client address (default 64;\n"
         "                       0: no bound; trusted proxies are not bound)\n"
         "  --max-connections N  open connections in all (default 4000)\n"
         "  --download-cache BYTES  level files kept in memory for downloads, with the levels\n"
         "                       in a folder (default 67108864; 0: none)\n"
         "  --check-workers N    level checks at once, one worker kept for small archives\n"
         "                       (default 4)\n"
         "  --check-queue N      uploads waiting for a check, of small and of large archives\n"
         "                       each; beyond, 503 (default 32)\n"
         "  --uploads-at-once N  uploads of one client address in progress; beyond, 429\n"
         "                       (default 2; 0: no bound)\n"
         "  --uploads-per-minute N  uploads of one client address a minute, in a burst of as\n"
         "                       many (default 6; 0: no limit)\n"
         "  --upload-bytes-per-day BYTES  upload bytes of one client address a day (default\n"
         "                       67108864; 0: no limit)\n"
         "  --trusted-proxies ADDRESS[,ADDRESS...]  peers (a load balancer, a reverse proxy)\n"
         "                       whose X-Forwarded-For names the client; nobody else's is\n"
         "                       believed (default none)\n";
}

}  // namespace levelserver
