#pragma once
// Handing an address to the desktop: the settings panel's link buttons open pages in the
// player's browser. The game talks to `UrlOpener`; the shell installs the system's opener
// (platform/SystemShell.h, through SDL) at start-up, tests install a fake, and until one is
// installed the address is only logged.
#include <string>

namespace platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Asks the desktop to open `url`; false when it could not be handed over.
  virtual bool openUrl(const std::string& url) = 0;
};

// The opener in use; never null.
UrlOpener& urlOpener();
// Installs an opener (not owned); null goes back to the one that only logs.
void setUrlOpener(UrlOpener* opener);

// A "file://" address of an absolute local path, every byte outside the unreserved set and
// "/" percent-encoded (a space, a "#" or a "?" in the path stays part of the path).
std::string fileUrl(const std::string& path);

}  // namespace platform
