#pragma once
// Sound files written through libsndfile, each replaced only when its bytes change: 16-bit
// CAF for effects and voices, MP3 for music (encoded once per distinct content and kept in
// a cache, because encoding minutes of music is the slow part of the build).
#include <string>
#include <vector>

namespace assetgen {

// Mono 16-bit PCM CAF. Returns true when the file changed.
bool writeCaf(const std::string& path, const std::vector<float>& mono);
// MP3 of interleaved samples. `cacheDir` holds earlier encodings by content hash; an empty
// string encodes every time.
bool writeMp3(const std::string& path, const std::vector<float>& interleaved, int channels,
              const std::string& cacheDir);

}  // namespace assetgen
