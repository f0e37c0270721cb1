// Must not build: the level server makes its object store's requests through the HTTP
// client's public headers (net/Client.h, net/S3Request.h); the client's queue is its own.
#include "net/NetworkQueue.h"
