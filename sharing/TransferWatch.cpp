// The watch re-posts itself to the game thread's queue: one look per turn of the game loop
// (a queue's drain runs only what was queued before it began), for as long as the transfer
// runs, with no thread or timer of its own.
#include "sharing/TransferWatch.h"

#include <chrono>
#include <utility>

#include "game/state/GameData.h"
#include "net/HTTPRequest.h"
#include "xt/base/Log.h"

namespace sharing {

namespace {

struct Watch {
  GameData& gd;
  std::weak_ptr<net::HTTPRequest> request;
  std::string title;
  std::chrono::steady_clock::time_point start;
  double offerAfter;
  std::function<void()> cancelled;
  bool offered = false;
};

void look(const std::shared_ptr<Watch>& w) {
  const std::shared_ptr<net::HTTPRequest> request = w->request.lock();
  // An ended request's own reply closes the box and says what happened.
  if (!request || request->isFinished() || request->isCancelled() || request->error()) return;
  GameData& gd = w->gd;
  const bool boxUp = gd.ui_alert_on() && gd.ui_alert_title() == w->title;
  if (!w->offered) {
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - w->start).count();
    if (waited >= w->offerAfter && boxUp && gd.ui_alert_ok_button_title().empty()) {
      gd.setUi_alert_ok_button_title("Cancel");
      w->offered = true;
    }
  } else if (!boxUp) {
    // The box went while the transfer still ran: the player pressed Cancel.
    gameLog("[INFO] %s cancelled by the player", w->title.c_str());
    request->clearDelegatesAndCancel();
    gd.setUi_alert_progress_on(false);
    if (w->cancelled) w->cancelled();
    return;
  }
  if (platform::MainQueue* queue = request->mainQueue()) queue->post([w] { look(w); });
}

}  // namespace

void watchTransfer(GameData& gd, const std::shared_ptr<net::HTTPRequest>& request, const std::string& waitTitle,
                   double offerAfterSeconds, std::function<void()> cancelled) {
  auto w = std::make_shared<Watch>(
      Watch{gd, request, waitTitle, std::chrono::steady_clock::now(), offerAfterSeconds, std::move(cancelled)});
  if (platform::MainQueue* queue = request->mainQueue()) queue->post([w] { look(w); });
}

}  // namespace sharing
