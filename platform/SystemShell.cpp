#include "platform/SystemShell.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// The program SDL hands an address to on this desktop.
constexpr const char* kOpener = "xdg-open";

// Whether `program` is an executable file in a folder of PATH, as the exec SDL calls would
// look for it (without PATH, the C library's default folders).
bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/bin:/usr/bin";
  while (true) {
    const std::size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    // An empty entry is the current folder.
    const std::string file = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(program);
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0) return true;
    if (end == std::string_view::npos) return false;
    folders.remove_prefix(end + 1);
  }
}

}  // namespace

bool SystemUrlOpener::openUrl(const std::string& url) {
  // SDL starts the opener in a process of its own and reports success before it knows
  // whether the opener ran: a desktop without one would take every address without a word.
  if (!onPath(kOpener)) {
    std::fprintf(stderr, "[ERROR] Could not open %s: no %s on this desktop (PATH)\n", url.c_str(), kOpener);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  std::fprintf(stderr, "[ERROR] Could not open %s: %s\n", url.c_str(), SDL_GetError());
  return false;
}

bool SystemUrlOpener::copyToClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  std::fprintf(stderr, "[ERROR] Could not put a text on the clipboard: %s\n", SDL_GetError());
  return false;
}

}  // namespace platform
