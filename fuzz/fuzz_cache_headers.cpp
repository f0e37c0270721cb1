// Feeds arbitrary bytes to the reader of a download-cache entry's stored headers, the file a
// later run reads back from the cache folder: whatever is there, it answers a dictionary of
// headers or nothing, never crashes, and what it answers survives being stored again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/DownloadCache.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<net::CachedHeaders> read = net::cachedHeadersFromBytes(data, size);
  if (!read) return 0;
  platform::PlistValue::DictionaryItems items;
  for (const auto& [name, value] : read->headers.fields()) {
    if (name.empty()) std::abort();
    items[name] = platform::PlistValue::string(value);
  }
  if (read->expires) items[net::kCachedExpiresKey] = platform::PlistValue::real(*read->expires);
  items[net::kCachedStatusKey] = platform::PlistValue::integer(read->status);
  std::string xml;
  if (!platform::plistToXml(platform::PlistValue::dictionary(std::move(items)), xml)) return 0;
  const std::optional<net::CachedHeaders> again = net::cachedHeadersFromBytes(xml.data(), xml.size());
  if (!again || again->status != read->status || again->headers.size() != read->headers.size()) std::abort();
  return 0;
}
