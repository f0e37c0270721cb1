/*
 * Builds the client's error values. makeError fills a NetError and hands it out as a shared
 * pointer to const. requestError fixes the domain to "HTTPRequestErrorDomain". The two helpers
 * below build on requestError to make errors with fixed texts.
 */
#include "net/HTTPRequestError.h"

#include <utility>

namespace net {

ErrorPtr makeError(const std::string& domain, int code, std::string description, ErrorPtr underlying) {
  auto e = std::make_shared<NetError>();
  e->domain = domain;
  e->code = code;
  e->description = std::move(description);
  e->underlying = std::move(underlying);
  return e;
}

ErrorPtr requestError(int code, std::string description, ErrorPtr underlying) {
  return makeError(kHTTPRequestErrorDomain, code, std::move(description), std::move(underlying));
}

ErrorPtr sharedError(int code) {
  // Function-local statics are built once, on the first call, even with concurrent callers, so
  // each call for a given code returns the same pointer.
  static const ErrorPtr timedOut = requestError(kRequestTimedOutErrorType, "The request timed out");
  static const ErrorPtr authentication = requestError(kAuthenticationErrorType, "Authentication needed");
  static const ErrorPtr cancelled = requestError(kRequestCancelledErrorType, "The request was cancelled");
  static const ErrorPtr badUrl = requestError(kUnableToCreateRequestErrorType, "Unable to create request (bad url?)");
  static const ErrorPtr redirects =
      requestError(kTooMuchRedirectionErrorType, "The request failed because it redirected too many times");
  switch (code) {
    case kRequestTimedOutErrorType:
      return timedOut;
    case kAuthenticationErrorType:
      return authentication;
    case kRequestCancelledErrorType:
      return cancelled;
    case kUnableToCreateRequestErrorType:
      return badUrl;
    case kTooMuchRedirectionErrorType:
      return redirects;
    // Codes 1 and 6 to 11 have no shared instance and give nullptr.
    default:
      return nullptr;
  }
}

ErrorPtr connectionFailureError(ErrorPtr underlying) {
  std::string reason = "A connection failure occurred";
  // Only a cause in the OSStatus domain with a code from -9818 through -9800 adds the SSL text. A
  // null cause or any other cause keeps the plain reason, and the cause is attached either way.
  if (underlying && underlying->domain == kOSStatusErrorDomain && underlying->code >= -9818 &&
      underlying->code <= -9800) {
    reason +=
        ": SSL problem (Possible causes may include a bad/expired/self-signed certificate, clock set to wrong "
        "date)";
  }
  return requestError(kConnectionFailureErrorType, std::move(reason), std::move(underlying));
}

}  // namespace net
