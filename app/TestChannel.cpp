#include "app/TestChannel.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/FrameLoop.h"
#include "game/state/GameData.h"

namespace {

// A command longer than this is not one the tests write: the line is dropped unread.
constexpr std::size_t kMaxLineBytes = 4096;
// Stamped input at most this far ahead, and at most this many events waiting: a test that
// means more has a fault.
constexpr std::int64_t kMaxTicksAhead = 30 * 60 * 60;
constexpr std::size_t kMaxStampedTicks = 10000;
// A wait that names no bound of its own ends after this many ticks (20 minutes of game).
constexpr std::int64_t kDefaultWaitTicks = 30 * 60 * 20;

// What a key pressed as `down` types, as SDL's text input on a US keyboard would have it
// right after the press: a letter (a capital with Shift), a digit (its sign with Shift) or
// a space; nothing for any other key, or with Control or Alt held.
bool typedByKey(const SDL_Event& down, SDL_Event& text) {
  const SDL_Keycode sym = down.key.keysym.sym;
  const Uint16 mod = down.key.keysym.mod;
  if (down.type != SDL_KEYDOWN || (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return false;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  char c = 0;
  if (sym >= 'a' && sym <= 'z') {
    c = static_cast<char>(shift ? sym - 'a' + 'A' : sym);
  } else if (sym >= '0' && sym <= '9') {
    c = shift ? ")!@#$%^&*("[sym - '0'] : static_cast<char>(sym);
  } else if (sym == SDLK_SPACE) {
    c = ' ';
  } else {
    return false;
  }
  std::memset(&text, 0, sizeof text);
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = c;
  return true;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Values travel in words: a space is "%20", a per cent sign "%25" (any byte may come as %XX).
std::string decoded(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size()) {
      unsigned v = 0;
      const auto r = std::from_chars(word.data() + i + 1, word.data() + i + 3, v, 16);
      if (r.ec == std::errc() && r.ptr == word.data() + i + 3) {
        out += static_cast<char>(v);
        i += 2;
        continue;
      }
    }
    out += word[i];
  }
  return out;
}

std::string encoded(const std::string& value) {
  std::string out;
  for (unsigned char c : value) {
    if (c <= ' ' || c == '%' || c >= 0x7F) {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out.empty() ? "%00" : out;
}

std::optional<std::int64_t> number(const std::string& word) {
  std::int64_t v = 0;
  const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
  if (r.ec != std::errc() || r.ptr != word.data() + word.size()) return std::nullopt;
  return v;
}

template <class T>
std::optional<std::string> shown(const T& v) {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return v ? "1" : "0";
  } else if constexpr (std::is_integral_v<U>) {
    return std::to_string(v);
  } else if constexpr (std::is_floating_point_v<U>) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6g", static_cast<double>(v));
    return std::string(b);
  } else if constexpr (std::is_same_v<U, std::string>) {
    return v;
  } else {
    return std::nullopt;
  }
}

}  // namespace

double TickClock::now() {
  ++calls_;
  // The first frame sees no time; the second half a tick less than a frame; every later one
  // a whole frame of ticks, with half a tick always carried.
  if (calls_ == 2) {
    now_ += (pace_ - 0.5) * FrameLoop::kTickSeconds;
  } else if (calls_ > 2) {
    now_ += pace_ * FrameLoop::kTickSeconds;
  }
  return now_;
}

TestChannel::TestChannel(GameData& gd, TickClock& clock, Shell shell)
    : gd_(gd), clock_(clock), shell_(std::move(shell)) {}

TestChannel::~TestChannel() {
  if (cmd_fd_ >= 0) ::close(cmd_fd_);
  if (reply_fd_ >= 0) ::close(reply_fd_);
}

bool TestChannel::open(const std::string& folder, std::string* error) {
  // Read and write, so that opening waits for nobody and the test's own opening, before or
  // after, never blocks either.
  cmd_fd_ = ::open((folder + "/cmd").c_str(), O_RDWR | O_CLOEXEC);
  reply_fd_ = ::open((folder + "/reply").c_str(), O_RDWR | O_CLOEXEC);
  if (cmd_fd_ < 0 || reply_fd_ < 0) {
    if (error) *error = "no pipes \"cmd\" and \"reply\" in " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool TestChannel::betweenFrames() {
  auto send = [this](const std::string& reply) {
    const std::string line = reply + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(reply_fd_, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (running_) {
    std::optional<std::string> reply = frameEnded();
    if (!reply) return true;
    if (!send(*reply)) return false;
  }
  while (!running_) {
    while (lines_.empty()) {
      char buffer[1024];
      const ssize_t n = ::read(cmd_fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
        if (nl <= kMaxLineBytes) lines_.push_back(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
      }
      if (pending_.size() > kMaxLineBytes) pending_.clear();
    }
    const std::string line = lines_.front();
    lines_.pop_front();
    // A wait that has not come true yet is answered at the frame's end where it does.
    const std::string reply = command(line);
    if (!reply.empty() && !send(reply)) return false;
  }
  return true;
}

void TestChannel::beforeTick(std::int64_t tick, platform::Input& input) {
  auto it = stamped_.find(tick);
  if (it == stamped_.end()) return;
  std::vector<platform::InputEvent> out;
  const std::int32_t height = shell_.windowHeight();
  for (const SDL_Event& e : it->second) input.translate(e, height, out);
  stamped_.erase(it);
  if (!out.empty()) shell_.deliver(out);
}

std::optional<std::int64_t> TestChannel::tickOf(const std::string& word) const {
  if (word.empty()) return std::nullopt;
  if (word[0] == '+') {
    const auto k = number(word.substr(1));
    if (!k || *k < 1) return std::nullopt;
    return shell_.ticks() + *k;
  }
  return number(word);
}

void TestChannel::stamp(std::int64_t tick, const SDL_Event& event) { stamped_[tick].push_back(event); }

bool TestChannel::keyEvent(const std::string& name, bool down, SDL_Event& event, std::string* error) const {
  std::string key = name;
  Uint16 mod = 0;
  for (std::size_t plus; (plus = key.find('+')) != std::string::npos && plus + 1 < key.size();) {
    const std::string m = key.substr(0, plus);
    if (m == "shift") {
      mod |= KMOD_LSHIFT;
    } else if (m == "ctrl") {
      mod |= KMOD_LCTRL;
    } else if (m == "alt") {
      mod |= KMOD_LALT;
    } else {
      *error = "no modifier " + m;
      return false;
    }
    key.erase(0, plus + 1);
  }
  SDL_Keycode sym = SDLK_UNKNOWN;
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
    // A capital as a player types it.
    sym = key[0] - 'A' + 'a';
    mod |= KMOD_LSHIFT;
  } else {
    sym = SDL_GetKeyFromName(key.c_str());
  }
  if (sym == SDLK_UNKNOWN) {
    *error = "no key " + key;
    return false;
  }
  SDL_Scancode scancode = SDL_GetScancodeFromKey(sym);
  // A key the keyboard's map lacks is told apart by its code alone.
  if (scancode == SDL_SCANCODE_UNKNOWN) scancode = static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + (sym & 0xFFFF));
  std::memset(&event, 0, sizeof event);
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return true;
}

std::string TestChannel::at(std::int64_t tick, const std::vector<std::string>& w, std::size_t i) {
  if (i >= w.size()) return "error at: no event";
  const std::string& kind = w[i];
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  auto point = [&](std::int32_t& x, std::int32_t& y) {
    if (i + 2 >= w.size()) return false;
    const auto px = number(w[i + 1]), py = number(w[i + 2]);
    if (!px || !py || *px < 0 || *py < 0 || *px > 100000 || *py > 100000) return false;
    x = static_cast<std::int32_t>(*px);
    y = static_cast<std::int32_t>(*py);
    return true;
  };
  if (kind == "down" || kind == "up") {
    std::int32_t x = 0, y = 0;
    if (!point(x, y)) return "error " + kind + ": X Y wanted";
    const bool down = kind == "down";
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    std::int64_t clicks = 1;
    if (down && i + 3 < w.size()) {
      const auto c = number(w[i + 3]);
      if (!c || *c < 1 || *c > 3) return "error down: clicks 1 to 3";
      clicks = *c;
    }
    e.button.clicks = static_cast<Uint8>(down ? clicks : 0);
    button_down_ = down;
    stamp(tick, e);
    return "ok " + std::to_string(tick);
  }
  if (kind == "move") {
    std::int32_t x = 0, y = 0;
    if (!point(x, y)) return "error move: X Y wanted";
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = button_down_ ? SDL_BUTTON_LMASK : 0;
    stamp(tick, e);
    return "ok " + std::to_string(tick);
  }
  if (kind == "keydown" || kind == "keyup" || kind == "key") {
    if (i + 1 >= w.size()) return "error " + kind + ": a key wanted";
    std::string error;
    SDL_Event up;
    if (!keyEvent(w[i + 1], true, e, &error) || !keyEvent(w[i + 1], false, up, &error)) return "error " + error;
    if (kind == "keyup") {
      stamp(tick, up);
      return "ok " + std::to_string(tick);
    }
    stamp(tick, e);
    if (SDL_Event typed; typedByKey(e, typed)) stamp(tick, typed);
    if (kind == "keydown") return "ok " + std::to_string(tick);
    // A whole press: down for one tick, up on the next.
    stamp(tick + 1, up);
    return "ok " + std::to_string(tick + 1);
  }
  return "error at: no event " + kind;
}

std::string TestChannel::text(std::int64_t tick, const std::string& what) {
  // Each character pressed on one tick and let go on the next, as typed.
  std::vector<std::string> keys;
  for (char c : what) {
    if (c == ' ') {
      keys.push_back("space");
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      keys.emplace_back(1, c);
    } else {
      return std::string("error text: no key for '") + c + "'";
    }
  }
  std::int64_t t = tick;
  for (const std::string& k : keys) {
    SDL_Event down, up;
    std::string error;
    if (!keyEvent(k, true, down, &error) || !keyEvent(k, false, up, &error)) return "error " + error;
    stamp(t, down);
    if (SDL_Event typed; typedByKey(down, typed)) stamp(t, typed);
    stamp(t + 1, up);
    t += 2;
  }
  return "ok " + std::to_string(t - 1);
}

std::optional<std::string> TestChannel::value(const std::string& name) const {
  if (name == "tick") return std::to_string(shell_.ticks());
  if (name == "loaded") return shell_.loaded() ? "1" : "0";
  if (name == "screen") return shell_.screen();
  if (name == "shown") return shell_.shown ? shell_.shown() : std::string();
  if (name == "alert") return gd_.ui_alert_on() ? gd_.ui_alert_title() : std::string();
  if (name == "level_loads") return std::to_string(gd_.levels_loaded());
  if (name == "pace") return std::to_string(clock_.pace());
  if (name == "music_gain") return shell_.musicGain ? shell_.musicGain() : std::string("none");
  if (name == "pointer") {
    // Where the game last saw the pointer, in the window's points from its top left as
    // the input commands and xdotool take them: "X,Y".
    const auto p = gd_.mouse_clicks[0];
    const LayoutFit fit = shell_.layoutFit ? shell_.layoutFit() : LayoutFit{};
    const long x = std::lround(fit.windowX(p.x));
    const long y = std::lround(static_cast<float>(shell_.windowHeight()) - fit.windowY(p.y));
    return std::to_string(x) + "," + std::to_string(y);
  }
#define RV_CHANNEL_FIELD(field, setter) \
  if (name == #field) return shown(gd_.field());
#define RV_CHANNEL_RAW(field)
  RV_GAMEDATA_FIELD_LIST(RV_CHANNEL_FIELD, RV_CHANNEL_RAW)
#undef RV_CHANNEL_FIELD
#undef RV_CHANNEL_RAW
  return std::nullopt;
}

bool TestChannel::holds(const Condition& c) const {
  const std::optional<std::string> v = value(c.name);
  if (!v) return false;
  if (c.op == "=") return *v == c.value;
  if (c.op == "!=") return *v != c.value;
  if (c.op == "~") return c.pattern && std::regex_match(*v, *c.pattern);
  double a = 0.0, b = 0.0;
  try {
    std::size_t used = 0;
    a = std::stod(*v, &used);
    if (used != v->size()) return false;
    b = std::stod(c.value, &used);
    if (used != c.value.size()) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (c.op == ">") return a > b;
  if (c.op == "<") return a < b;
  if (c.op == ">=") return a >= b;
  return a <= b;
}

std::string TestChannel::describe(const std::vector<Condition>& conditions) const {
  std::string out;
  for (const Condition& c : conditions) {
    out += " " + c.name + "=" + encoded(value(c.name).value_or("?"));
  }
  return out;
}

std::string TestChannel::wait(const std::vector<std::string>& w, std::size_t i) {
  std::vector<Condition> conditions;
  std::int64_t within = kDefaultWaitTicks;
  for (; i < w.size(); ++i) {
    if (w[i] == "within" && i + 1 < w.size()) {
      const auto n = number(w[i + 1]);
      if (!n || *n < 0 || *n > kMaxTicksAhead) return "error wait: within N ticks";
      within = *n;
      ++i;
      continue;
    }
    Condition c;
    const std::size_t at = w[i].find_first_of("=!<>~");
    if (at != std::string::npos && at > 0) {
      // The longer operator where two start alike ("<=" before "<").
      static const char* const kOps[] = {"!=", ">=", "<=", "=", ">", "<", "~"};
      for (const char* op : kOps) {
        if (w[i].compare(at, std::strlen(op), op) == 0) {
          c.op = op;
          break;
        }
      }
    }
    if (c.op.empty()) return "error wait: NAME=VALUE wanted, not " + w[i];
    c.name = w[i].substr(0, at);
    c.value = decoded(w[i].substr(at + c.op.size()));
    if (c.op == "~") {
      try {
        c.pattern = std::make_shared<const std::regex>(c.value, std::regex::extended);
      } catch (const std::regex_error&) {
        c.pattern = nullptr;
      }
    }
    if (!value(c.name)) return "error wait: no field " + c.name;
    conditions.push_back(std::move(c));
  }
  if (conditions.empty()) return "error wait: no condition";
  waiting_for_ = std::move(conditions);
  until_tick_ = shell_.ticks() + within;
  run_ = false;
  running_ = true;
  // Already true: answered at once, and the game stays where it is.
  if (auto reply = frameEnded()) return *reply;
  return "";
}

std::optional<std::string> TestChannel::outcome() const {
  if (!running_ || quitting_) return std::nullopt;
  const std::int64_t now = shell_.ticks();
  if (run_) {
    if (now < until_tick_) return std::nullopt;
    return "ok tick " + std::to_string(now);
  }
  bool all = true;
  for (const Condition& c : waiting_for_) all = all && holds(c);
  if (all) return "ok tick " + std::to_string(now);
  if (now >= until_tick_) return "error tick " + std::to_string(now) + ": still" + describe(waiting_for_);
  return std::nullopt;
}

std::optional<std::string> TestChannel::frameEnded() {
  std::optional<std::string> reply = outcome();
  if (reply) {
    running_ = false;
  } else if (running_ && !quitting_ && shell_.networkBusy && shell_.networkBusy()) {
    // A server answers in the wall clock's time, not the game's, and frames nobody looks at
    // cost next to nothing: a wait giving an upload 120 seconds of game would be over in a
    // few real ones. While a request is under way each frame takes as long as its ticks
    // would for a player, so the server gets those 120 seconds however fast the game runs.
    std::this_thread::sleep_for(std::chrono::duration<double>(clock_.pace() * FrameLoop::kTickSeconds));
  }
  return reply;
}

std::string TestChannel::command(const std::string& line) {
  const std::vector<std::string> w = words(line);
  if (w.empty()) return "error: empty command";
  const std::string& verb = w[0];
  if (verb == "at" || verb == "text") {
    if (w.size() < 3) return "error " + verb + ": TICK and what wanted";
    const auto tick = tickOf(w[1]);
    const std::int64_t now = shell_.ticks();
    if (!tick) return "error " + verb + ": no tick " + w[1];
    if (*tick <= now) return "error " + verb + ": tick " + std::to_string(*tick) + " has run";
    if (*tick > now + kMaxTicksAhead) return "error " + verb + ": tick too far ahead";
    if (stamped_.size() >= kMaxStampedTicks) return "error " + verb + ": too much input waiting";
    if (verb == "at") return at(*tick, w, 2);
    // The text is the rest of the line, as written.
    const std::size_t start = line.find(w[1]) + w[1].size() + 1;
    return text(*tick, start < line.size() ? line.substr(start) : std::string());
  }
  if (verb == "wait") return wait(w, 1);
  if (verb == "run") {
    const auto n = w.size() == 2 ? number(w[1]) : std::nullopt;
    if (!n || *n < 1 || *n > kMaxTicksAhead) return "error run: N ticks wanted";
    until_tick_ = shell_.ticks() + *n;
    run_ = true;
    running_ = true;
    return "";
  }
  if (verb == "get") {
    std::string reply = "ok";
    for (std::size_t i = 1; i < w.size(); ++i) {
      const std::optional<std::string> v = value(w[i]);
      if (!v) return "error get: no field " + w[i];
      reply += " " + encoded(*v);
    }
    return reply;
  }
  if (verb == "pace") {
    const auto n = w.size() == 2 ? number(w[1]) : std::nullopt;
    if (!n || *n < 1 || *n > 15) return "error pace: 1 to 15 ticks a frame";
    clock_.setPace(static_cast<int>(*n));
    return "ok";
  }
  if (verb == "quit") {
    shell_.requestQuit();
    running_ = true;
    quitting_ = true;
    return "ok";
  }
  return "error: no command " + verb;
}

std::string testChannelFolder(int argc, const char* const* argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--test-channel") == 0) return argv[i + 1];
  }
  return {};
}
