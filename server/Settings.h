#pragma once
// The server's settings: a settings file of "key = value" lines ("#" starts a comment),
// then the command line, where "--key value" sets the same key (dashes for underscores)
// over the file's value. The keys and their meaning are in settingsHelp().
#include <string>

#include "server/LevelServer.h"

namespace levelserver {

// Sets one setting by its key; false with a reason in `error` for an unknown key or a
// value it cannot take.
[[nodiscard]] bool applySetting(ServerOptions& options, const std::string& key, const std::string& value,
                                std::string& error);
// Reads a settings file (or pipe) into `options`; false with a reason (the line's number)
// in `error`, also for a folder and for anything beyond 64 KiB.
[[nodiscard]] bool readSettingsFile(const std::string& path, ServerOptions& options, std::string& error);
// Checks the settings belong together (a shared store names its database and store).
[[nodiscard]] bool checkSettings(const ServerOptions& options, std::string& error);
// The keys, their defaults and meaning, as --help shows them.
const char* settingsHelp();

}  // namespace levelserver
