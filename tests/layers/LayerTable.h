#pragma once
// Which folder may include which: the one table of the tree's layers. Each folder's
// README says the same in words; a change here goes into the README too.
//
// A folder may always include its own headers. Includes of the C and C++ standard
// libraries and POSIX are free; the libraries named in `libraries` are the only others.
#include <string>
#include <vector>

struct Layer {
  std::string folder;                  // from the top of the tree, without a slash at the end
  std::vector<std::string> may;        // folders of the tree it may include
  std::vector<std::string> libraries;  // outside libraries it may include (kLibraries names)
};

// Outside libraries by the start of their include paths.
struct Library {
  std::string name;
  std::vector<std::string> prefixes;
};

inline const std::vector<Library>& libraryTable() {
  static const std::vector<Library> table = {
      {"box2d", {"box2d/"}},
      {"libplist", {"plist/"}},
      {"openssl", {"openssl/"}},
      {"sdl", {"SDL2/", "SDL.h", "SDL_"}},
      {"gl", {"GL/", "GLES2/", "GLES3/", "EGL/", "KHR/"}},
      {"stb", {"stb_", "stb/"}},
      {"openal", {"AL/"}},
      {"sndfile", {"sndfile.h", "sndfile.hh"}},
      {"expat", {"expat.h", "expat_external.h"}},
      {"zlib", {"zlib.h"}},
      {"libpng", {"png.h", "pngconf.h"}},
      {"minizip", {"minizip/"}},
      {"libzip", {"zip.h", "zipconf.h"}},
      {"gtest", {"gtest/", "gmock/"}},
      {"httplib", {"httplib.h"}},
      {"microhttpd", {"microhttpd.h"}},
      {"sqlite", {"sqlite3.h"}},
      {"libpq", {"libpq-fe.h"}},
      {"duktape", {"duktape.h", "duk_config.h"}},
  };
  return table;
}

inline const std::vector<Layer>& layerTable() {
  static const std::vector<std::string> everything = {
      "xt/base",    "xt",          "xt/gl",     "scene",  "platform", "game/state", "ConvexDecomposition",
      "game/world", "game/update", "app",       "render", "sound",    "screens",    "editor",
      "sharing",    "menus",       "levelpack", "net",    "server",   "tools",      "tools/assetgen",
      "tests",      "fuzz"};
  static const std::vector<std::string> allLibraries = {
      "box2d",   "libplist", "openssl", "sdl",     "gl",     "stb",   "openal", "sndfile",    "expat",  "zlib",
      "minizip", "libzip",   "gtest",   "httplib", "sqlite", "libpq", "libpng", "microhttpd", "duktape"};
  static const std::vector<Layer> table = {
      // The engine: its ground floor knows nothing else of the tree.
      {"xt/base", {}, {}},
      {"xt", {"xt/base"}, {}},
      {"xt/gl", {"xt", "xt/base"}, {"gl", "stb", "libpng"}},
      // The model toolkit stands alone: nothing of the engine or the game.
      {"scene", {}, {}},
      // The layer over Linux wraps the system libraries.
      {"platform", {"xt/base"}, {"libplist", "openssl", "sdl", "openal", "sndfile", "expat", "zlib", "minizip"}},
      // The game: no SDL, no GL; physics only in the world.
      {"game/state", {"xt/base", "xt", "platform"}, {}},
      {"ConvexDecomposition", {}, {"box2d"}},
      // The world plays through the sound's interface (sound/SoundSink.h, the only header of
      // sound/ its build lets it see).
      {"game/world", {"game/state", "scene", "sound", "xt", "xt/base", "platform", "ConvexDecomposition"}, {"box2d"}},
      // The per-tick rules: the world and the state, still no SDL, no GL, no sound device.
      {"game/update",
       {"game/world", "game/state", "scene", "ConvexDecomposition", "xt", "xt/base", "platform"},
       {"box2d"}},
      // The HTTP client: sockets of its own, zlib for gzip, OpenSSL and expat later.
      {"net", {"xt", "xt/base", "platform"}, {"openssl", "zlib", "expat", "duktape"}},
      // Drawing and screens read the game; they do not change its rules.
      {"render",
       {"game/update", "game/world", "game/state", "scene", "xt/gl", "xt", "xt/base", "platform"},
       {"gl", "stb"}},
      {"screens",
       {"render", "game/update", "game/world", "game/state", "net", "scene", "xt/gl", "xt", "xt/base", "platform"},
       {"gl"}},
      // Level archives and the level password, below the game's screens and the level server.
      {"levelpack", {"game/state", "platform", "xt/base"}, {"libzip"}},
      {"editor",
       {"levelpack", "screens", "sound", "render", "game/update", "game/world", "game/state", "scene", "xt/gl", "xt",
        "xt/base", "platform"},
       {"gl", "stb"}},
      // A downloaded level's thumbnail is checked as a picture and kept where the drawn
      // cards look for it.
      {"sharing",
       {"editor", "levelpack", "net", "render", "game/update", "game/world", "game/state", "scene", "xt", "xt/base",
        "platform"},
       {"stb"}},
      {"menus",
       {"sharing", "editor", "screens", "sound", "render", "game/update", "game/world", "game/state", "scene", "xt/gl",
        "xt", "xt/base", "platform"},
       {"gl"}},
      // The sound owns its names, loading, handles and music and the interface the world
      // plays through (SoundSink.h), below the game and knowing nothing of it; the device and
      // files come through the platform layer, the file layer and the log from the engine.
      {"sound", {"xt", "xt/base", "platform"}, {}},
      // The level server checks uploads with the game's level archives and level reader and
      // reaches an object store with the game's S3 requests; nothing of drawing, sound, the
      // screens, the pointer, the editor or sharing.
      {"server",
       {"levelpack", "game/world", "game/state", "net", "platform", "xt", "xt/base"},
       {"microhttpd", "zlib", "sqlite", "libpq"}},
      // The program puts everything together.
      {"app",
       {"menus", "sharing", "editor", "levelpack", "screens", "sound", "render", "net", "game/update", "game/world",
        "game/state", "ConvexDecomposition", "scene", "xt/gl", "xt", "xt/base", "platform"},
       {"sdl", "gl", "box2d"}},
      // The resource generator writes models through the toolkit, images through stb and
      // sounds through libsndfile; it reads the list of resource names the game asks for
      // (render/ResourceNames.h and sound/SoundNames.h, headers of names only) so that both
      // sides share one list.
      {"tools/assetgen", {"scene", "render", "sound"}, {"stb", "sndfile"}},
      {"tools", everything, allLibraries},
      {"tests", everything, allLibraries},
      {"fuzz", everything, allLibraries},
  };
  return table;
}
