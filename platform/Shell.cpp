#include "platform/Shell.h"

#include <cstdio>

namespace platform {
namespace {

class LoggingUrlOpener final : public UrlOpener {
 public:
  bool openUrl(const std::string& url) override {
    std::fprintf(stderr, "[INFO] Nothing opens addresses here: %s\n", url.c_str());
    return false;
  }
};

LoggingUrlOpener& loggingOpener() {
  static LoggingUrlOpener opener;
  return opener;
}

UrlOpener* installed = nullptr;

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

UrlOpener& urlOpener() { return installed ? *installed : loggingOpener(); }

void setUrlOpener(UrlOpener* opener) { installed = opener; }

std::string fileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (unreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

}  // namespace platform
