// Where the level server is and how its replies are told apart. The upload's own handling
// lives here too; the download's in LevelDownload.
#include "sharing/Sharing.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/UploadReply.h"
#include "game/world/LevelFile.h"
#include "game/world/WorldServices.h"
#include "net/Client.h"
#include "net/FormDataRequest.h"
#include "net/HTTPRequest.h"
#include "net/HTTPRequestError.h"
#include "platform/PlistFile.h"
#include "platform/UserDefaults.h"
#include "platform/Xml.h"
#include "sharing/TransferWatch.h"
#include "xt/base/Log.h"

namespace sharing {

namespace {

// `client` posts it; a retry goes through the client of the request it follows.
using MakeUpload = std::function<net::FormRequestPtr(const std::string& url)>;
void postLevel(GameData& gd, const MakeUpload& make, std::int32_t fileId, std::int32_t slot, double timeOutSeconds,
               double deadlineSeconds);

constexpr const char* kUploadFailedTitle = "Upload Failed";
constexpr const char* kConnectionMessage = "Make sure your connection is ok, and try again later.";
// The upload's request remembers the file number it posted: its answer goes to the slot
// that has that number when the answer comes, wherever the slot has moved meanwhile.
constexpr const char* kFileIdKey = "save_file_id";
// The build the server is told about, as the User-Agent names it.
constexpr const char* kGameBuildVersion = "1.0";
// "empty" answers in a row after which the upload gives up: the level is posted 3 times.
constexpr std::int32_t kMaxEmptyReplies = 3;

void closeWaitBox(GameData& gd) {
  gd.setUi_alert_action(-1);
  gd.setUi_alert_on(false);
  gd.setUi_alert_progress_on(false);
}

void showUploadFailed(GameData& gd) {
  gd.setUi_alert_progress_on(false);
  showFailureAlert(gd, kUploadFailedTitle, kConnectionMessage);
}

// A share that reached no level server says so and names the address the game is set to.
void showUploadReachedNoServer(GameData& gd) {
  gd.setUi_alert_progress_on(false);
  showFailureAlert(gd, kUploadFailedTitle, noLevelServerMessage(levelServerAddress(gd)));
}

// A reply handled anywhere but on the game thread would race the tick: it is dropped.
bool onGameThread(const net::HTTPRequest& request, const char* handler) {
  if (request.isMainThread()) return true;
  gameLog("[ERROR] %s called off the game thread: the reply is dropped", handler);
  return false;
}

std::int32_t slotWithFileId(const GameData& gd, std::int32_t fileId) {
  for (std::int32_t slot = 0; slot < gd.save_slots_count(); ++slot) {
    if (editor::isSlotUsed(gd, slot) && editor::getSaveSlotFileId(gd, slot) == fileId) return slot;
  }
  return -1;
}

std::string fileName(std::int32_t fileId, const char* extension) {
  return "level_save_" + std::to_string(fileId) + (extension[0] ? "." : "") + extension;
}

std::string replyText(const net::HTTPRequest& request) {
  const std::optional<std::string> text = request.responseString();
  return text ? *text : std::string();
}

bool answeredOk(const net::HTTPRequest& request) {
  return request.responseStatusCode() >= 200 && request.responseStatusCode() < 300;
}

void uploadReplied(GameData& gd, net::HTTPRequest& request, const std::string& text) {
  // An error page is no answer of the level server's, whatever it says.
  const UploadReply reply = answeredOk(request) ? classifyUploadReply(text) : UploadReply{};
  const platform::PlistValue& posted = request.userInfo().objectForKey(kFileIdKey);
  const std::int32_t fileId = posted.isNone() ? -1 : posted.intValue();
  const std::int32_t slot = fileId < 0 ? -1 : slotWithFileId(gd, fileId);
  if (slot < 0) {
    closeWaitBox(gd);
    gameLog("[INFO] Level %d went while it was shared: its answer is not kept", fileId);
  } else if (reply.kind == UploadReplyKind::Empty) {
    gameLog("EMPTY!");
    gd.setUpload_fail_count(gd.upload_fail_count() + 1);
    if (gd.upload_fail_count() < kMaxEmptyReplies) {
      // The wait box stays up: the player is still waiting for the same share.
      const MakeUpload again = [&request](const std::string& url) {
        return net::FormDataRequest::requestWithURL(request, url);
      };
      postLevel(gd, again, fileId, slot, request.timeOutSeconds, request.overallTimeOutSeconds);
    } else {
      showUploadFailed(gd);
    }
  } else if (reply.kind == UploadReplyKind::Success) {
    gameLog("SUCCESS!");
    gd.setUploads_succeeded(gd.uploads_succeeded() + 1);
    closeWaitBox(gd);
    gd.updateAchievement("achievement.mac.build_a_level", 100.0f);
    editor::setSaveSlotLevelUid(gd, slot, reply.code);
    gd.saveUserPrefs();
    gd.setLe_reshare_code(reply.code);
  } else {
    showUploadFailed(gd);
  }
  gameLog("RESPONSE3: %s", text.c_str());
}

// The list a level of the XML level list goes to, by its "difficulty" attribute.
std::int32_t onlineListOf(const platform::XmlAttributes& attributes) {
  constexpr std::string_view names[] = {"Easy", "Medium", "Hard", "Extreme"};
  for (const auto& [key, value] : attributes) {
    if (key != "difficulty") continue;
    for (std::size_t i = 0; i < std::size(names); ++i) {
      if (value == names[i]) return static_cast<std::int32_t>(i) + 1;
    }
  }
  return 0;
}

class LevelListReader final : public platform::XmlHandler {
 public:
  explicit LevelListReader(GameData& gd) : gd_(gd) {}
  void xmlStartElement(const std::string& name, const platform::XmlAttributes& attributes) override {
    if (name != "level") return;
    platform::PlistValue entry = platform::PlistValue::dictionary();
    for (const auto& [key, value] : attributes) entry.setObject(key, platform::PlistValue::string(value));
    gd_.addLevelToOnlineList(onlineListOf(attributes), entry);
  }

 private:
  GameData& gd_;
};

void readLevelList(GameData& gd, const std::string& text) {
  LevelListReader reader(gd);
  // platform::XmlParser never resolves an entity: a list cannot reach beyond its own text.
  platform::XmlParser parser(reader);
  if (parser.parse(text)) {
    gameLog("parsed OK");
  } else {
    gameLog("parse FAIL");
    gd.setUi_alert_action(-1);
  }
}

void otherReplied(GameData& gd, const std::string& text) {
  if (text.starts_with("\"best time submitted for")) return;
  if (gd.leaderboards_on()) {
    // The answer of a leaderboard request: nothing of the game listens for one any more.
    gameLog("RESPONSE2: %s", text.c_str());
    return;
  }
  closeWaitBox(gd);
}

}  // namespace

std::string requestFailureText(const net::HTTPRequest& request) {
  // The errors wrap each other a few deep; a longer chain is cut rather than followed.
  constexpr int kDeepest = 8;
  std::string why;
  int depth = 0;
  for (net::ErrorPtr e = request.error(); e && depth < kDeepest; e = e->underlying, ++depth)
    why += (why.empty() ? "" : ": ") + e->description;
  return why.empty() ? std::string("no error") : why;
}

std::string levelServerAddress(const platform::UserDefaults* defaults) {
  if (!defaults) return kDefaultLevelServer;
  const platform::PlistValue setting = defaults->objectForKey(kLevelServerKey);
  if (setting.isNone()) return kDefaultLevelServer;
  std::string address = setting.stringValue();
  while (!address.empty() && address.back() == '/') address.pop_back();
  const std::optional<net::Url> url = net::Url::parse(address);
  // A query or a fragment would end up in the middle of every request's path.
  if (!setting.isString() || !url || address.find_first_of("?#") != std::string::npos) {
    gameLog("[ERROR] The level server \"%s\" is not an http or https address: using %s", address.c_str(),
            kDefaultLevelServer);
    return kDefaultLevelServer;
  }
  return address;
}

std::string levelServerAddress(const GameData& gd) { return levelServerAddress(gd.prefs().get()); }

std::string levelServerAddress() { return levelServerAddress(GameData::instance()); }

std::string levelServerURL(const GameData& gd, const std::string& path) { return levelServerAddress(gd) + path; }

std::string levelServerURL(const std::string& path) { return levelServerAddress() + path; }

void showWaitBoxProgress(GameData& gd) {
  gd.setUi_alert_progress(0.0f);
  gd.setUi_alert_progress_on(true);
}

void setWaitBoxProgress(GameData& gd, double fraction) {
  if (!(fraction >= 0.0)) fraction = 0.0;
  gd.setUi_alert_progress(static_cast<float>(std::min(fraction, 1.0)));
}

void startSharingRequest(GameData& gd, const std::shared_ptr<net::HTTPRequest>& request) {
  // The blocks belong to the request, so the request they name outlives every call of theirs.
  net::HTTPRequest* raw = request.get();
  request->setCompletionBlock([&gd, raw] { sharingRequestFinished(gd, *raw); });
  request->setFailedBlock([&gd, raw] { sharingRequestFailed(gd, *raw); });
  // The amounts come as steps (a restarted upload's taken back as a negative one, wrapped):
  // their sum is what is done.
  auto done = std::make_shared<std::uint64_t>(0);
  auto progress = [&gd, done](std::uint64_t amount, std::uint64_t total) {
    *done += amount;
    if (total > 0) setWaitBoxProgress(gd, static_cast<double>(*done) / static_cast<double>(total));
  };
  if (request->tag() == kLevelUploadTag) {
    request->setBytesSentBlock(progress);
  } else {
    request->setBytesReceivedBlock(progress);
  }
  showWaitBoxProgress(gd);
  request->startAsynchronous();
}

namespace {

// The post itself, once the level file is on disk: a retry after an empty answer comes
// here again (nothing is edited while a share is under way).
void postLevel(GameData& gd, const MakeUpload& make, std::int32_t fileId, std::int32_t slot, double timeOutSeconds,
               double deadlineSeconds) {
  if (fileId < 0 || !editor::isSlotUsed(gd, slot) || editor::getSaveSlotFileId(gd, slot) != fileId) {
    gameLog("[ERROR] uploadLevel: save slot %d holds no level %d to share", slot, fileId);
    showUploadFailed(gd);
    return;
  }
  // A level file that cannot be read still goes up, as theme, difficulty and weather 0.
  platform::PlistValue level;
  static_cast<void>(
      platform::readPlistFile(editor::levelSavePath(fileId, "dat"), level, platform::kMaxLevelPlistBytes));
  gd.setLevel_theme(level.objectForKey("level_theme").intValue());
  gd.setLevelDifficulty(level.objectForKey("levelDifficulty").intValue());
  gd.setLevelWeather(level.objectForKey("levelWeather").intValue());
  applyLevelGravity(gd);
  const float editTime = editor::getSaveSlotEditTime(gd, slot);
  // The whole milliseconds as the slot keeps them: "no time yet" does not survive a float.
  const std::int32_t bestTime = editor::getSaveSlotCreatorBestTime(gd, slot);
  gd.setLevelName(level.objectForKey("levelName").stringValue());
  const std::string name = gd.levelName().empty() ? fileName(fileId, "") : gd.levelName();

  const net::FormRequestPtr request = make(levelServerURL(gd, "/rvlup"));
  request->postFormat = net::kMultipartFormDataPostFormat;
  request->addFile(editor::levelSavePath(fileId, "zip"), fileName(fileId, "zip"), "application/zip", "level_file");
  request->addFile(editor::levelSavePath(fileId, "jpg"), fileName(fileId, "jpg"), "image/jpeg", "level_thumb");
  request->addPostValue(name, "name");
  request->addPostValue(std::to_string(gd.level_theme()), "theme");
  request->addPostValue(std::to_string(gd.levelDifficulty()), "difficulty");
  request->addPostValue(std::to_string(gd.levelWeather()), "weather");
  request->addPostValue(std::to_string(static_cast<std::int64_t>(std::floor(editTime))), "edit_time");
  request->addPostValue(std::to_string(bestTime), "best_time");
  request->addPostValue(std::to_string(fileId), "save_slot");
  if (!gd.gc_available()) {
    request->addPostValue("NO GC", "gc_alias");
    request->addPostValue("NO GC", "gc_id");
  }
  request->addPostValue(kGameBuildVersion, "game_ver");
  request->timeOutSeconds = timeOutSeconds;
  request->overallTimeOutSeconds = deadlineSeconds;
  request->maxResponseBytesInMemory = kMaxUploadReplyBytes;
  request->setTag(kLevelUploadTag);
  platform::PlistValue info = platform::PlistValue::dictionary();
  info.setObject(kFileIdKey, platform::PlistValue::integer(fileId));
  request->setUserInfo(info);
  startSharingRequest(gd, request);
  watchTransfer(gd, request, "Sharing Level", kOfferCancelAfterSeconds, nullptr);
  gameLog("asynchronous upload of %s started..", name.c_str());
}

}  // namespace

void uploadLevel(GameData& gd, const WorldServices& world, std::int32_t fileId, std::int32_t slot,
                 double timeOutSeconds, double deadlineSeconds) {
  // The files as last saved (the share step checked its own save; a queued write that
  // failed before it is logged).
  static_cast<void>(world.finishLevelWrites());
  if (!world.network) {
    gameLog("[ERROR] uploadLevel: no network to share level %d through", fileId);
    showUploadFailed(gd);
    return;
  }
  net::Client& client = *world.network;
  const MakeUpload make = [&client](const std::string& url) {
    return net::FormDataRequest::requestWithURL(client, url);
  };
  postLevel(gd, make, fileId, slot, timeOutSeconds, deadlineSeconds);
}

void sharingRequestFinished(GameData& gd, net::HTTPRequest& request, WorldResources* resources) {
  if (!onGameThread(request, "requestFinished")) return;
  const int tag = request.tag();
  gameLog("requestFinished!");
  if (tag == kLevelDownloadTag) {
    // An archive is no text to log.
    closeWaitBox(gd);
    gameLog("RESPONSE with tag: %d is: %zu bytes", tag, request.rawResponseData().size());
    levelDownloadFinished(gd, request, resources);
    return;
  }
  const std::string text = replyText(request);
  gameLog("RESPONSE with tag: %d is: %s", tag, text.c_str());
  switch (tag) {
    case kLevelUploadTag:
      // The upload closes its wait box itself: an "empty" answer keeps it up for the retry.
      uploadReplied(gd, request, text);
      return;
    case kLevelListTag:
      closeWaitBox(gd);
      readLevelList(gd, text);
      return;
    default:
      closeWaitBox(gd);
      otherReplied(gd, text);
  }
}

bool reachedNoServer(const net::HTTPRequest& request) {
  const net::ErrorPtr error = request.error();
  if (!error || error->domain != net::kHTTPRequestErrorDomain || error->code != net::kConnectionFailureErrorType ||
      !request.proxyHost.empty()) {
    return false;
  }
  const net::ErrorPtr cause = error->underlying;
  if (!cause) return false;
  if (cause->domain == net::kCFNetworkErrorDomain) return cause->code == net::kCFNetworkCannotFindHost;
  return cause->domain == net::kPOSIXErrorDomain && (cause->code == ECONNREFUSED || cause->code == EHOSTUNREACH ||
                                                     cause->code == ENETUNREACH || cause->code == EADDRNOTAVAIL);
}

std::string noLevelServerMessage(const std::string& address) {
  return "No level server answered at " + address + ". Check the level server address, and try again.";
}

void sharingRequestFailed(GameData& gd, net::HTTPRequest& request, WorldResources* resources) {
  if (!onGameThread(request, "requestFailed")) return;
  const int tag = request.tag();
  closeWaitBox(gd);
  gameLog("requestFailed!");
  gd.setRequests_failed(gd.requests_failed() + 1);
  gameLog("RESPONSE with tag: %d is: %s", tag, requestFailureText(request).c_str());
  if (tag == kLevelUploadTag) {
    if (reachedNoServer(request)) {
      showUploadReachedNoServer(gd);
    } else {
      showUploadFailed(gd);
    }
  } else if (tag == kLevelDownloadTag) {
    levelDownloadFailed(gd, request, resources);
  } else if (gd.game_state() == kStateUserLevels) {
    gameLog("Error uploading: %s", requestFailureText(request).c_str());
    showUploadFailed(gd);
  }
}

}  // namespace sharing
