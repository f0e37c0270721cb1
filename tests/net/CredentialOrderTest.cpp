// Where a request's credentials come from and in what order: those its URL carries, then
// (for a HEAD twin) its main request's, then those set on it (a refused URL password is
// passed over for a delegate's answer); and a delegate that gives the request a new URL
// while it answers starts it afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Authentication.h"
#include "net/HTTPRequest.h"
#include "tests/net/NetTestSupport.h"

namespace {

const std::string kGood = net::basicAuthorization("u", "p");

std::string lockedOrOpen(const nettest::ReceivedRequest& r, int) {
  // The answer to a HEAD carries no body.
  const auto body = [&](const char* text) { return r.method == "HEAD" ? "" : text; };
  if (r.path == "/open") return nettest::FaultServer::response(200, body("open"));
  if (r.header("authorization") == kGood) return nettest::FaultServer::response(200, body("ok"));
  return nettest::FaultServer::response(401, body("who?"), "WWW-Authenticate: Basic realm=\"rv\"\r\n");
}

// Answers each question with the next of its answers: a user and password, or a new URL.
struct ScriptedDelegate : nettest::RecordingDelegate {
  struct Answer {
    std::string user, pass, url;
  };
  std::vector<Answer> answers;
  int asked = 0;
  bool respondsToAuthenticationNeeded() const override { return true; }
  void authenticationNeededForRequest(net::HTTPRequest& r) override {
    if (asked >= static_cast<int>(answers.size())) {
      ++asked;
      return r.cancelAuthentication();
    }
    const Answer& a = answers[static_cast<std::size_t>(asked++)];
    if (!a.url.empty()) r.setURL(net::Url::parse(a.url));
    r.username = a.user;
    r.password = a.pass;
    r.retryUsingSuppliedCredentials();
  }
};

class CredentialOrder : public ::testing::Test {
 protected:
  nettest::GameThread game_;
  nettest::RecordingServer server_{lockedOrOpen};
  std::string url(const std::string& userInfo, const std::string& path) const {
    return "http://" + userInfo + "127.0.0.1:" + std::to_string(server_.port()) + path;
  }
};

TEST_F(CredentialOrder, TheURLsOwnComeFirstThenTheRequestsThenTheDelegates) {
  const struct {
    const char* name;
    std::string user_info;   // in the URL
    std::string user, pass;  // set on the request
    std::vector<ScriptedDelegate::Answer> answers;
    bool finished;
    std::vector<std::string> sent;  // the Authorization of each request the server saw
    int asked;
  } cases[] = {
      {"the URL's right, the request's wrong: the URL's go", "u:p@", "u", "wrong", {}, true, {"", kGood}, 0},
      {"the URL's wrong, the request's right: the URL's go, are refused, and the delegate is asked",
       "u:wrong@",
       "u",
       "p",
       {},
       false,
       {"", net::basicAuthorization("u", "wrong")},
       1},
      {"the URL's wrong, nothing set: the delegate's answer is not shadowed by it",
       "u:wrong@",
       "",
       "",
       {{"u", "p", ""}},
       true,
       {"", net::basicAuthorization("u", "wrong"), kGood},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game_.client.clearSession();
    const std::size_t before = server_.received().size();
    ScriptedDelegate delegate;
    delegate.answers = c.answers;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game_.client, url(c.user_info, "/locked"));
    request->username = c.user;
    request->password = c.pass;
    EXPECT_EQ(nettest::runToEnd(game_, request, delegate), c.finished);
    std::vector<std::string> sent;
    const auto received = server_.received();
    for (std::size_t i = before; i < received.size(); ++i) sent.push_back(received[i].header("authorization"));
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(delegate.asked, c.asked);
  }
}

// A HEAD twin takes its main request's user and password as they are when the server asks,
// which may be long after the twin was made: after the URL's, before its own.
TEST_F(CredentialOrder, AHeadTwinTakesItsMainRequestsAfterTheURLsAndBeforeItsOwn) {
  const struct {
    const char* name;
    std::string user_info;             // in the URL
    std::string main_user, main_pass;  // set on the main request once the twin was made
    std::string own_user, own_pass;    // set on the twin
    std::vector<std::string> sent;
  } cases[] = {
      {"the main request's, set after the twin was made", "", "u", "p", "", "", {"", kGood}},
      {"the main request's before the twin's own", "", "u", "p", "u", "wrong", {"", kGood}},
      {"the URL's before the main request's", "u:p@", "u", "wrong", "", "", {"", kGood}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game_.client.clearSession();
    const std::size_t before = server_.received().size();
    net::RequestPtr main = net::HTTPRequest::requestWithURL(game_.client, url(c.user_info, "/locked"));
    net::RequestPtr twin = main->HEADRequest();
    main->username = c.main_user;
    main->password = c.main_pass;
    twin->username = c.own_user;
    twin->password = c.own_pass;
    twin->startSynchronous();
    EXPECT_EQ(twin->responseStatusCode(), 200);
    EXPECT_FALSE(main->error());
    std::vector<std::string> sent;
    const auto received = server_.received();
    for (std::size_t i = before; i < received.size(); ++i) sent.push_back(received[i].header("authorization"));
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(CredentialOrder, ANewURLGivenWhileAnsweringStartsTheRequestAfresh) {
  ScriptedDelegate delegate;
  // The first answer sends the request elsewhere; a second question would be given up.
  delegate.answers = {{"", "", url("", "/open")}};
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game_.client, url("", "/locked"));
  ASSERT_TRUE(nettest::runToEnd(game_, request, delegate))
      << (request->error() ? request->error()->description : "did not end");
  EXPECT_EQ(delegate.asked, 1);
  EXPECT_EQ(request->responseString(), "open");
  ASSERT_EQ(server_.received().size(), 2u);
  EXPECT_EQ(server_.received()[1].path, "/open");
}

}  // namespace
