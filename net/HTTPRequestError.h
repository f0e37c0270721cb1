#pragma once
// Every failure of the HTTP client is a value, never an exception: an error with a domain,
// a code and a text, optionally carrying the error that caused it. Errors of the client
// itself are in "HTTPRequestErrorDomain"; the transport reports its own causes in the
// domains the platform's network stack used ("NSPOSIXErrorDomain" for errno values,
// "kCFErrorDomainCFNetwork" for lost connections and unknown hosts).
#include <memory>
#include <string>

namespace net {

struct NetError;
using ErrorPtr = std::shared_ptr<const NetError>;

struct NetError {
  std::string domain;
  int code = 0;
  std::string description;     // the localized description
  std::string failure_reason;  // empty unless the error was made from an exception
  ErrorPtr underlying;
};

inline constexpr const char* kHTTPRequestErrorDomain = "HTTPRequestErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kCFNetworkErrorDomain = "kCFErrorDomainCFNetwork";
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";

// The codes of "HTTPRequestErrorDomain".
enum HTTPRequestErrorCode : int {
  kConnectionFailureErrorType = 1,
  kRequestTimedOutErrorType = 2,
  kAuthenticationErrorType = 3,
  kRequestCancelledErrorType = 4,
  kUnableToCreateRequestErrorType = 5,
  kInternalErrorWhileBuildingRequestType = 6,
  kInternalErrorWhileApplyingCredentialsType = 7,
  kFileManagementError = 8,
  kTooMuchRedirectionErrorType = 9,
  kUnhandledExceptionError = 10,
  kCompressionError = 11,
};

// Codes of "kCFErrorDomainCFNetwork" the transport raises.
inline constexpr int kCFNetworkCannotFindHost = -1003;
inline constexpr int kCFNetworkConnectionLost = -1005;
inline constexpr int kCFNetworkBadServerResponse = -1011;
inline constexpr int kCFNetworkProxyConnectionFailure = 310;

ErrorPtr makeError(const std::string& domain, int code, std::string description, ErrorPtr underlying = nullptr);
// An error of "HTTPRequestErrorDomain".
ErrorPtr requestError(int code, std::string description, ErrorPtr underlying = nullptr);
// The shared errors, made once: codes 2, 3, 4, 5 and 9 (nullptr for any other code).
ErrorPtr sharedError(int code);
// Code 1 over the transport's error: "A connection failure occurred", told as an SSL
// problem when the cause is a secure-transport status (-9818 to -9800).
ErrorPtr connectionFailureError(ErrorPtr underlying);

}  // namespace net
