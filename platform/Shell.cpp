#include "platform/Shell.h"

#include <cstdio>

namespace platform {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

bool LoggingUrlOpener::openUrl(const std::string& url) {
  std::fprintf(stderr, "[INFO] Nothing opens addresses here: %s\n", url.c_str());
  return false;
}

bool LoggingUrlOpener::copyToClipboard(const std::string& text) {
  std::fprintf(stderr, "[INFO] No clipboard here: %s\n", text.c_str());
  return false;
}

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
