// The game's HTTP client in a process of its own, for the tests of what outlives a process:
// it fetches a URL with the user and password it is given, credentials that work kept in the
// permanent store at the path it is given, and exits 0 when the server took them.
//   net_credential_saver <store path> <url> <user> <password>
#include <cstdio>

#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "net/Proxies.h"
#include "platform/MainQueue.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <store path> <url> <user> <password>\n", argv[0]);
    return 2;
  }
  platform::MainQueue queue;
  net::Client client;
  client.proxies().setSource(net::directProxySource());
  client.setMainQueue(&queue);
  client.setCredentialStoragePath(argv[1]);
  const net::RequestPtr request = net::HTTPRequest::requestWithURL(client, argv[2]);
  request->username = argv[3];
  request->password = argv[4];
  request->useKeychainPersistence = true;
  request->timeOutSeconds = 60;
  request->startSynchronous();
  const bool taken = !request->error() && request->responseStatusCode() == 200;
  client.stop();
  return taken ? 0 : 1;
}
