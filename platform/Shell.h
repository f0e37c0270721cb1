#pragma once
// Handing an address to the desktop: the settings panel's link buttons open pages in the
// player's browser. The game talks to `UrlOpener`, handed down in the tick's services: the
// shell puts the system's opener there (platform/SystemShell.h, through SDL), tests a fake,
// and a context without one only logs the address.
#include <string>

namespace platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Asks the desktop to open `url`; false when it could not be handed over.
  virtual bool openUrl(const std::string& url) = 0;
};

// The opener of a context that has none: it logs the address and answers false.
class LoggingUrlOpener final : public UrlOpener {
 public:
  bool openUrl(const std::string& url) override;
};

// A "file://" address of an absolute local path, every byte outside the unreserved set and
// "/" percent-encoded (a space, a "#" or a "?" in the path stays part of the path).
std::string fileUrl(const std::string& path);

}  // namespace platform
