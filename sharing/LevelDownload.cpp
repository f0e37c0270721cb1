// Levels fetched from the level server by their code: the download and its reply, the
// unpacking of the archive, and the ride or the copy for editing that follows.
//
// A download is hostile until proven otherwise: its length is bounded, the archive is
// unpacked by ZipArchive (which refuses names that climb out of the folder and sizes past
// its bounds), the level file must read as one, and whatever fails on the way is removed
// with its folder, so nothing of it stays but the alert and the next attempt starts clean.
#include "sharing/LevelDownload.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/LevelCode.h"
#include "game/world/Animations.h"
#include "game/world/LevelFile.h"
#include "game/world/Particles.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "net/HTTPRequestError.h"
#include "platform/Paths.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "render/LevelThumbnails.h"
#include "sharing/Sharing.h"
#include "sharing/TransferWatch.h"
#include "xt/base/FixedString.h"
#include "xt/base/Log.h"

namespace sharing {

namespace {

// The level-list tab of the levels fetched by their code.
constexpr std::int32_t kUserLevelsTab = 4;
constexpr std::int32_t kFadeToRide = 2;
constexpr std::int32_t kFadeToEditor = 3;

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void deleteFile(const std::string& path) {
  if (!exists(path)) return;
  gameLog("deleting file.. %s", path.c_str());
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void deleteFolder(const std::string& path) {
  if (!exists(path)) return;
  gameLog("deleting directory.. %s", path.c_str());
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// The archive and everything unpacked from it go, so the next attempt downloads again.
void discardDownload(std::int32_t id) {
  deleteFile(downloadedArchivePath(id));
  deleteFolder(downloadedLevelFolder(id));
}

// A level file reads as a dictionary within a level's bounds; anything else the level reader
// refuses outright.
bool readsAsLevelFile(const std::string& path) {
  platform::PlistValue level;
  return platform::readPlistFile(path, level, platform::kMaxLevelPlistBytes) == platform::PlistReadStatus::Ok &&
         level.isDictionary();
}

// The level's folder keeps its level file and its thumbnail and nothing else: whatever came
// with them goes.
void keepOnlyLevelFile(std::int32_t id) {
  const std::string keep = formatted("%d.dat", id);
  const std::string picture = formatted("%d.jpg", id);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(downloadedLevelFolder(id), ec)) {
    if (entry.path().filename() == keep) continue;
    if (entry.path().filename() == picture && entry.is_regular_file(ec) && !entry.is_symlink(ec)) continue;
    const std::string path = entry.path().string();
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      deleteFolder(path);
    } else {
      deleteFile(path);
    }
  }
}

bool copyFile(const std::string& from, const std::string& to) {
  gameLog("Copying %s TO %s", from.c_str(), to.c_str());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) {
    gameLog("Unable to copy file: %s is not a file", from.c_str());
    return false;
  }
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    gameLog("Unable to copy file: %s", ec.message().c_str());
    return false;
  }
  return true;
}

// The menu a failed fetch of a level to be run returns to, as a race left for the list.
void leaveFailedRun(GameData& gd, WorldResources* resources) {
  if (!gd.run_online()) return;
  gd.setLe_cam_pos(gd.menu_pod_center());
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  clearParticles(gd);
  if (resources) resources->loadCardsAtlas();
  gd.setGame_state(gd.online_unofficial_level() != 0 ? kStateUserLevels : kStateLevelSelect);
  gd.setRun_online(false);
  if (gd.animator()) gd.animator()->initAnimations();
}

void closeAlert(GameData& gd) {
  gd.setUi_alert_action(-1);
  gd.setUi_alert_on(false);
}

// A thumbnail kept with a download: a JPEG picture no larger than a card ever shows.
bool isThumbnailPicture(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[3] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n != sizeof head || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF) return false;
  int w = 0, h = 0, channels = 0;
  return stbi_info(path.c_str(), &w, &h, &channels) != 0 && w > 0 && h > 0 && w <= kMaxThumbnailPixels &&
         h <= kMaxThumbnailPixels;
}

// The thumbnail's answer: a picture is kept beside the level, anything else goes. The level
// is playable either way; its card shows the plain face without one.
void downloadedThumbnailArrived(const net::HTTPRequest& request, std::int32_t id) {
  const std::string part = downloadedLevelThumbnailPath(id) + ".part";
  if (request.responseStatusCode() == 200 && isThumbnailPicture(part) && exists(downloadedLevelPath(id))) {
    std::error_code ec;
    std::filesystem::rename(part, downloadedLevelThumbnailPath(id), ec);
    if (!ec) {
      gameLog("[INFO] Thumbnail of downloaded level %d kept", id);
      return;
    }
  }
  gameLog("[INFO] Downloaded level %d comes without a thumbnail (status %d)", id, request.responseStatusCode());
  deleteFile(part);
}

}  // namespace

void fetchDownloadedThumbnail(const net::HTTPRequest& download, std::int32_t id, const std::string& url) {
  if (url.empty() || !download.isMainThread()) return;
  const std::string part = downloadedLevelThumbnailPath(id) + ".part";
  deleteFile(part);
  net::RequestPtr request = download.requestOfSameClient(url);
  if (!request) return;
  request->downloadDestinationPath = part;
  request->maxResponseBytesInFile = kMaxThumbnailBytes;
  request->overallTimeOutSeconds = kTransferDeadlineSeconds;
  request->allowCompressedResponse = false;
  net::HTTPRequest* raw = request.get();
  request->setCompletionBlock([raw, id] { downloadedThumbnailArrived(*raw, id); });
  request->setFailedBlock([raw, id] { downloadedThumbnailArrived(*raw, id); });
  request->startAsynchronous();
}

std::string downloadedLevelFolder(std::int32_t id) {
  return platform::documentsDir() + formatted("/downloaded/%d/", id);
}

std::string downloadedArchivePath(std::int32_t id) { return downloadedLevelFolder(id) + formatted("%d.zip", id); }

std::string downloadedLevelPath(std::int32_t id) { return downloadedLevelFolder(id) + formatted("%d.dat", id); }

bool isZipValid(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[3] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == sizeof head && head[0] == 'P' && head[1] == 'K';
}

bool unpackDownloadedLevel(std::int32_t id) {
  const std::string folder = downloadedLevelFolder(id);
  const std::string archive = downloadedArchivePath(id);
  const std::string level = downloadedLevelPath(id);
  std::string first;
  bool unpacked = false;
  {
    ZipArchive zip;
    if (zip.UnzipOpenFile(archive, levelpack::kLevelZipPassword)) {
      const std::vector<std::string> names = zip.getZipFileContents();
      if (!names.empty()) {
        first = folder + names.front();
        // Only the level file is unpacked: the entries after it never reach the disk.
        unpacked = zip.UnzipFirstFileTo(folder, true);
        if (!unpacked) gameLog("error unzipping file %s", archive.c_str());
      }
      zip.UnzipCloseFile();
    }
  }
  bool ok = unpacked;
  if (ok && first != level) {
    deleteFile(level);
    ok = copyFile(first, level);
  }
  if (ok && !readsAsLevelFile(level)) {
    gameLog("[ERROR] %s is no level file", first.c_str());
    ok = false;
  }
  if (!ok) {
    gameLog("[ERROR] Level download failed");
    discardDownload(id);
    return false;
  }
  deleteFile(archive);
  keepOnlyLevelFile(id);
  return true;
}

bool checkDownloadedLevel(std::int32_t id) {
  const std::string level = downloadedLevelPath(id);
  if (readsAsLevelFile(level)) {
    keepOnlyLevelFile(id);
    return true;
  }
  gameLog("[ERROR] %s on disk is no level file; it goes", level.c_str());
  discardDownload(id);
  return false;
}

std::string registerDownloadedLevel(GameData& gd, std::int32_t id) {
  const std::string path = downloadedLevelPath(id);
  std::string name = loadLevelName(path);
  if (name.empty()) name = gd.online_name();
  platform::PlistValue entry = platform::PlistValue::dictionary();
  entry.setObject("id", platform::PlistValue::integer(gd.online_id()));
  entry.setObject("ids", platform::PlistValue::string(gd.online_ids()));
  entry.setObject("name", platform::PlistValue::string(name));
  entry.setObject("difficulty", platform::PlistValue::integer(gd.menu_levels_tab()));
  gd.addLevelToDownloadedList(entry, true);
  gd.saveUserPrefs();
  return name;
}

void rideDownloadedLevel(GameData& gd, std::int32_t id) {
  const std::string path = downloadedLevelPath(id);
  gd.setOnline_level(1);
  gd.setOnline_level_id(id);
  // Its progress, records and replays live apart from every built-in and editor level's.
  gd.setActual_luid(downloadedLevelLuid(id));
  set_loadlevel_a_file_path(gd, path);
  gd.setLoadlevel_a_init_pos(true);
  gd.setLoadlevel_a_add_dynamic_elements(true);
  std::string creator = loadLevelCreator(path);
  if (creator.empty()) creator = upperCase(gd.online_ids());
  gd.setEditlevel_creator(creator);
  gd.setEditlevel_editor(loadLevelEditor(path));
  gd.setLe_reshare_code(upperCase(gd.online_ids()));
  gd.fadeIn(kFadeToRide);
}

bool editDownloadedLevel(GameData& gd, const WorldServices& world, std::int32_t id, bool logCreator) {
  const std::int32_t slot = editor::newSaveSlot(gd, world.resources());
  if (slot < 0) return true;  // no free slot: the alert says so, nothing else happens
  gd.setActual_les(slot);
  const std::string copy = editor::levelSavePath(editor::getSaveSlotFileId(gd, slot), "dat");
  // A late write of a deleted level under this file number must not land on the copy
  // (whether it failed does not matter: the copy replaces it).
  static_cast<void>(world.finishLevelWrites());
  deleteFile(copy);
  if (!copyFile(downloadedLevelPath(id), copy)) {
    gd.removeSaveSlot(slot);
    return false;
  }
  std::string creator = loadLevelCreator(copy);
  if (creator.empty()) creator = upperCase(gd.online_ids());
  if (logCreator) gameLog("Level creator: %s", creator.c_str());
  gd.setLevel_copies_made(gd.level_copies_made() + 1);
  gd.setEditlevel_creator(creator);
  if (!saveLevelCreator(creator, copy)) gameLog("[ERROR] The creator of the copy %s was not written.", copy.c_str());
  // The copy is a card of its own beside the download's: it gets a name no card has.
  const std::string name = loadLevelName(copy);
  if (!name.empty()) {
    const std::string distinct = editor::distinctLevelCopyName(gd, name, slot);
    if (!saveLevelHeaderText("levelName", distinct, copy)) {
      gameLog("[ERROR] The name of the copy %s was not written.", copy.c_str());
    }
    editor::setSaveSlotLevelName(gd, slot, distinct);
  }
  gd.saveUserPrefs();
  gd.setEditlevel_slot_id(slot + 1);
  gd.fadeIn(kFadeToEditor);
  return true;
}

void showDownloadFailureAlert(GameData& gd) {
  showFailureAlert(
      gd, "Level Download Failed",
      gd.online_unofficial_level() != 0 ? "Please, check the code and try again later." : "Please, try again later.");
}

void startLevelDownload(GameData& gd, const WorldServices& world, std::int32_t id, const LevelDownloadRoute& route) {
  WorldResources& resources = world.resources();
  // Without a network, or without the main queue, no answer could ever reach the game: the
  // wait box would never close. Told at once instead.
  if (!world.network || !world.network->isMainThread()) {
    gameLog("Error downloading level: no answer can reach the game thread");
    showFailureAlert(gd, "Error Downloading Level", "Make sure your connection is ok, and try again later.");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(downloadedLevelFolder(id), ec);
  showWaitAlert(gd, "Downloading Level", "Please Wait...");
  // The level server the game is set to, unless the route names another.
  const std::string server = route.server.empty() ? levelServerAddress(gd) : route.server;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(*world.network, server + formatted("/%d.zip", id));
  if (ec || !request) {
    gameLog("[ERROR] Level download failed: no folder or no address for level %d", id);
    closeAlert(gd);
    discardDownload(id);
    showDownloadFailureAlert(gd);
    return;
  }
  request->downloadDestinationPath = downloadedArchivePath(id);
  request->maxResponseBytesInFile = kMaxLevelArchiveBytes;
  request->overallTimeOutSeconds = route.deadlineSeconds;
  // An archive is compressed already; a gzip layer would only be a way to inflate it past
  // the bound on the disk.
  request->allowCompressedResponse = false;
  if (route.delegate) {
    request->setDelegate(route.delegate);
  } else {
    // The reply reaches the game with what this download was started with; the blocks
    // belong to the request, so the request they name outlives every call of theirs.
    net::HTTPRequest* raw = request.get();
    WorldResources* res = &resources;
    request->setCompletionBlock([&gd, raw, res] { sharingRequestFinished(gd, *raw, res); });
    request->setFailedBlock([&gd, raw, res] { sharingRequestFailed(gd, *raw, res); });
  }
  // The thumbnail comes from the same server once the level is in; a download that reaches
  // no server names it.
  request->setUserInfo(platform::PlistValue::dictionary(
      {{"info", platform::PlistValue::string(formatted("ld_file_%d", id))},
       {"server", platform::PlistValue::string(server)},
       {"thumbnail", platform::PlistValue::string(server + formatted("/%d.jpg", id))}}));
  request->setTag(kLevelDownloadTag);
  request->startAsynchronous();
  WorldResources* res = &resources;
  watchTransfer(gd, request, "Downloading Level", kOfferCancelAfterSeconds, [&gd, id, res] {
    // Nothing of a cancelled download is kept; a level already there stays.
    if (!exists(downloadedLevelPath(id))) discardDownload(id);
    leaveFailedRun(gd, res);
  });
}

void levelDownloadFinished(GameData& gd, net::HTTPRequest& request, WorldResources* resources) {
  const std::int32_t id = gd.run_online() ? gd.run_online_id() : gd.online_id();
  const std::string archive = downloadedArchivePath(id);
  // Only a whole answer of the server is an archive: an error page stays one, whatever
  // its first bytes are.
  if (request.responseStatusCode() != 200 || !isZipValid(archive)) {
    gameLog("[ERROR] Level download failed (status %d)", request.responseStatusCode());
    closeAlert(gd);
    discardDownload(id);
    showDownloadFailureAlert(gd);
    leaveFailedRun(gd, resources);
    return;
  }
  gd.setRun_online(false);
  if (!unpackDownloadedLevel(id)) {
    showDownloadFailureAlert(gd);
    return;
  }
  const std::string name = registerDownloadedLevel(gd, id);
  fetchDownloadedThumbnail(request, id, request.userInfo().objectForKey("thumbnail").stringValue());
  closeAlert(gd);
  gd.setActual_level_name(name);
  rideDownloadedLevel(gd, id);
}

void levelDownloadFailed(GameData& gd, net::HTTPRequest& request, WorldResources* resources) {
  gameLog("Error downloading level: %s", requestFailureText(request).c_str());
  const std::int32_t id = gd.run_online() ? gd.run_online_id() : gd.online_id();
  // Nothing of a failed download is worth keeping; a level already there stays.
  if (!exists(downloadedLevelPath(id))) discardDownload(id);
  if (reachedNoServer(request)) {
    const std::string server = request.userInfo().objectForKey("server").stringValue();
    showFailureAlert(gd, "Error Downloading Level",
                     noLevelServerMessage(server.empty() ? levelServerAddress(gd) : server));
  } else {
    showFailureAlert(gd, "Error Downloading Level", "Make sure your connection is ok, and try again later.");
  }
  leaveFailedRun(gd, resources);
}

}  // namespace sharing
