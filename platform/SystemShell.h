#pragma once
// The system's URL opener: SDL hands the address to the desktop (xdg-open on Linux), which
// opens it in the player's browser or file manager, and a text to the desktop's clipboard.
#include <string>

#include "platform/Shell.h"

namespace platform {

class SystemUrlOpener final : public UrlOpener {
 public:
  // False, with an "[ERROR] " line, when the desktop has no opener (xdg-open) or SDL could
  // not hand the address over.
  bool openUrl(const std::string& url) override;
  // False, with an "[ERROR] " line, when SDL has no clipboard (no video, no window system).
  bool copyToClipboard(const std::string& text) override;
};

}  // namespace platform
