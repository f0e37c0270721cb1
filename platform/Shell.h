#pragma once
// Handing things to the desktop: the settings panel's link buttons open pages in the
// player's browser, and the sharing panels put a level code on the clipboard. The game talks to `UrlOpener`, handed
// down in the tick's services: the shell puts the system's opener there (platform/SystemShell.h, through SDL), tests a
// fake, and a context without one only logs the address.
#include <string>

namespace platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Asks the desktop to open `url`; false when it could not be handed over.
  virtual bool openUrl(const std::string& url) = 0;
  // Puts `text` on the desktop's clipboard, for the player to paste into a mail or a chat;
  // false when there is no clipboard to put it on (the default: a context without a desktop).
  virtual bool copyToClipboard(const std::string& /*text*/) { return false; }
};

// The opener of a context that has none: it logs the address (or the text) and answers false.
class LoggingUrlOpener final : public UrlOpener {
 public:
  bool openUrl(const std::string& url) override;
  bool copyToClipboard(const std::string& text) override;
};

// A "file://" address of an absolute local path, every byte outside the unreserved set and
// "/" percent-encoded (a space, a "#" or a "?" in the path stays part of the path).
std::string fileUrl(const std::string& path);

}  // namespace platform
