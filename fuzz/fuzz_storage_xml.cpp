// Feeds arbitrary bytes to the storage services' XML readers: the S3 error, bucket-list
// and object-list readers and the Cloud Files container and object listings. Whatever
// arrives, a reader fills its records or tells of a failure; it never crashes, and a
// failure is one of the two it may tell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/Client.h"
#include "net/CloudFilesRequest.h"
#include "net/S3Request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const net::Bytes body(data, data + size);
  net::Client client;  // nothing is sent: the readers only need a client to be made for
  const net::RequestPtr readers[] = {net::S3ServiceRequest::serviceRequest(client),
                                     net::S3BucketRequest::requestWithBucket(client, "rides"),
                                     net::S3ObjectRequest::requestWithBucket(client, "rides", "key")};
  for (const net::RequestPtr& request : readers) {
    const net::ErrorPtr e = static_cast<net::S3Request&>(*request).readResponseXML(body);
    if (e && e->code != net::kConnectionFailureErrorType && e->code != net::kRequestTimedOutErrorType) std::abort();
    if (size == 0 && e) std::abort();  // an empty answer is not read
  }
  net::CloudFilesContainerXMLParserDelegate containers;
  static_cast<void>(containers.parse(body));  // hostile bytes may well fail to parse
  if (containers.containerObjects() && containers.containerObjects()->empty()) std::abort();
  (void)net::CloudFilesObjectRequest::parseObjectListing(body);
  return 0;
}
