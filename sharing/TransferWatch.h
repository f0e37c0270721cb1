#pragma once
// The wait box of a level's upload or download, watched from the game thread while the
// transfer runs: after a few seconds it offers "Cancel", and when the player closes it so,
// the transfer is cancelled (its temporary files go with it) before its reply could arrive.
#include <functional>
#include <memory>
#include <string>

class GameData;
namespace net {
class HTTPRequest;
}

namespace sharing {

// How long the wait box shows no button before it offers "Cancel".
inline constexpr double kOfferCancelAfterSeconds = 4.0;

// Watches `request` behind the wait box titled `waitTitle`, on every turn of the game
// thread's queue until the request ends; `cancelled` runs on the game thread once the
// player has cancelled it. Nothing happens without a game thread's queue.
void watchTransfer(GameData& gd, const std::shared_ptr<net::HTTPRequest>& request, const std::string& waitTitle,
                   double offerAfterSeconds, std::function<void()> cancelled);

}  // namespace sharing
