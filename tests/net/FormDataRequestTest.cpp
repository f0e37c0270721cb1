// Form requests: the bodies they build, byte for byte, as the server receives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/FormDataRequest.h"
#include "tests/TempFolder.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/FaultServer.h"

namespace {

using net::FormDataRequest;
using net::FormRequestPtr;
using nettest::FaultConnection;
using nettest::FaultServer;
using nettest::RecordingDelegate;

// A server that keeps what it received and answers 200.
class EchoServer {
 public:
  // The handler reads requests on one connection until readRequest gives nothing, keeps a copy of
  // each, and answers each with 200 "ok".
  EchoServer()
      : server_([this](FaultConnection& conn) {
          while (auto request = conn.readRequest()) {
            {
              // The handler runs on the server's side while the test calls last(), so both take
              // the lock.
              std::lock_guard<std::mutex> lock(mutex_);
              received_.push_back(*request);
            }
            conn.send(FaultServer::response(200, "ok"));
          }
        }) {}
  std::string url(const std::string& path = "/rvlup") const { return server_.url(path); }
  nettest::ReceivedRequest last() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With nothing received yet it gives an empty request, so the comparisons fail instead of
    // reading past an empty vector.
    return received_.empty() ? nettest::ReceivedRequest{} : received_.back();
  }

 private:
  std::mutex mutex_;
  std::vector<nettest::ReceivedRequest> received_;
  // Declared last, so it is built after the mutex and vector its handler uses and destroyed before
  // them.
  FaultServer server_;
};

class FormRequest : public ::testing::Test {
 protected:
  // Empties the client's stream pool before each test.
  void SetUp() override { game_.client.streams().pool.clear(); }
  // Runs the request to its end; true when it finished.
  bool run(const net::RequestPtr& r) {
    // Counts delegate ends from just after the start. It returns true only when a new end arrives,
    // the request is finished and it has no error. drainUntil gives false if the wait runs out.
    r->setDelegate(&delegate_);
    r->startAsynchronous();
    const int before = delegate_.ends();
    return game_.drainUntil([&] { return delegate_.ends() > before && r->isFinished(); }) && !r->error();
  }
  nettest::GameThread game_;
  RecordingDelegate delegate_;
  EchoServer server_;
  // Members are destroyed in reverse order, so this folder goes first and the game thread last.
  TempFolder folder_{"form"};
};

TEST_F(FormRequest, OneValueAndOneFileMakeTheTenLineMultipartBody) {
  // Points TMPDIR at the test folder, so the temporary body file is made where the loop below can
  // look for it.
  ScopedEnv tmp("TMPDIR", folder_.file("").c_str());
  std::filesystem::create_directories(folder_.file("upload"));
  const std::string zip = folder_.file("upload/a.zip");
  // Fifteen bytes, including a CR LF pair, written in binary so they reach the server unchanged.
  std::ofstream(zip, std::ios::binary) << std::string("PK\x03\x04zip\r\nbytes", 15);
  const FormRequestPtr r = FormDataRequest::requestWithURL(game_.client, server_.url());
  r->addFile(zip, "f");  // files added before values still come after them
  r->addPostValue("v", "k");
  ASSERT_TRUE(run(r)) << (r->error() ? r->error()->description : "");
  const nettest::ReceivedRequest got = server_.last();
  // Values come first and then the file. The file part takes its filename from the last path
  // component and its Content-Type from ".zip".
  const std::string expected =
      "--0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"k\"\r\n"
      "\r\n"
      "v\r\n"
      "--0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"f\"; filename=\"a.zip\"\r\n"
      "Content-Type: application/zip\r\n"
      "\r\n" +
      std::string("PK\x03\x04zip\r\nbytes", 15) +
      "\r\n"
      "--0xKhTmLbOuNdArY--\r\n";
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.body, expected);
  EXPECT_EQ(got.header("content-length"), std::to_string(expected.size()));
  EXPECT_EQ(got.header("content-type"), "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
  // Adding a file switched the request to multipart by itself.
  EXPECT_EQ(r->postFormat, net::kMultipartFormDataPostFormat);
  // The body went through a temporary file, which is gone now.
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    // rfind at position 0 tests for the prefix, so any file name starting with "rv-upload-" is
    // counted.
    left += entry.path().filename().string().rfind("rv-upload-", 0) == 0;
  }
  EXPECT_EQ(left, 0u);
}

TEST_F(FormRequest, BodiesForEachMixOfValuesAndData) {
  const struct {
    const char* name;
    std::function<void(FormDataRequest&)> fill;
    std::string body;
    std::string type;
  } cases[] = {
      {"values, URL-encoded",
       [](FormDataRequest& r) {
         // addPostValue takes the value first and the key second, so this makes "a=1".
         r.addPostValue("1", "a");
         r.addPostValue("2", "b");
       },
       "a=1&b=2", "application/x-www-form-urlencoded; charset=utf-8"},
      {"escaping", [](FormDataRequest& r) { r.addPostValue("a b&c=d/\xc3\xa9~", "name*"); },
       "name%2A=a%20b%26c%3Dd%2F%C3%A9%7E", "application/x-www-form-urlencoded; charset=utf-8"},
      {"setPostValue replaces every earlier value and goes last",
       [](FormDataRequest& r) {
         r.addPostValue("1", "a");
         r.addPostValue("2", "b");
         r.addPostValue("3", "a");
         // Every earlier "a" is removed and the new pair is appended: a=1, b=2, a=3 becomes b=2
         // followed by a=4.
         r.setPostValue("4", "a");
       },
       "b=2&a=4", "application/x-www-form-urlencoded; charset=utf-8"},
      {"one key twice",
       [](FormDataRequest& r) {
         r.addPostValue("1", "a");
         // Repeated keys are kept in the order they were added.
         r.addPostValue("2", "a");
       },
       "a=1&a=2", "application/x-www-form-urlencoded; charset=utf-8"},
      {"values only, multipart",
       [](FormDataRequest& r) {
         // Setting the format forces multipart even though there are only values.
         r.postFormat = net::kMultipartFormDataPostFormat;
         r.addPostValue("1", "a");
         r.addPostValue("2", "b");
       },
       "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--0xKhTmLbOuNdArY\r\n"
       "Content-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n--0xKhTmLbOuNdArY--\r\n",
       "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY"},
      {"data only",
       [](FormDataRequest& r) {
         // Data added without a file name or type goes out as "file" with
         // application/octet-stream.
         r.addData({'x', 'y'}, "thumb");
       },
       "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"thumb\"; filename=\"file\"\r\n"
       "Content-Type: application/octet-stream\r\n\r\nxy\r\n--0xKhTmLbOuNdArY--\r\n",
       "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY"},
      {"setData replaces data of the key",
       [](FormDataRequest& r) {
         r.addData({'o', 'l', 'd'}, "d");
         // The earlier data under "d" is dropped; only the new name, type and byte remain.
         r.setData({'n'}, "n.jpg", "image/jpeg", "d");
       },
       "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"d\"; filename=\"n.jpg\"\r\n"
       "Content-Type: image/jpeg\r\n\r\nn\r\n--0xKhTmLbOuNdArY--\r\n",
       "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY"},
      {"Latin-1",
       [](FormDataRequest& r) {
         r.stringEncoding = net::kISOLatin1StringEncoding;
         // In Latin-1, é is a single byte, %E9, and the charset in the header follows the
         // encoding.
         r.addPostValue("caf\xc3\xa9", "w");
       },
       "w=caf%E9", "application/x-www-form-urlencoded; charset=iso-8859-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh request for each case, so server_.last() is that case's own request. The ASSERT ends
    // the test at the first case that does not finish.
    const FormRequestPtr r = FormDataRequest::requestWithURL(game_.client, server_.url());
    c.fill(*r);
    ASSERT_TRUE(run(r));
    const nettest::ReceivedRequest got = server_.last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(got.header("content-type"), c.type);
  }
}

TEST_F(FormRequest, AnEmptyValueListSetsTheTypeAndSendsNoBody) {
  const FormRequestPtr empty = FormDataRequest::requestWithURL(game_.client, server_.url());
  // An empty list still sets the form content type, but the request stays a GET with no body.
  empty->setPostData({});
  ASSERT_TRUE(run(empty));
  EXPECT_EQ(server_.last().method, "GET");
  EXPECT_EQ(server_.last().body, "");
  EXPECT_EQ(server_.last().header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
}

// The file is missing when it is added, before the delegate is set: the failure is still
// told, once, when the request runs.
TEST_F(FormRequest, AMissingFileFailsWithCode6Once) {
  const std::string missing = folder_.file("none.zip");
  const FormRequestPtr r = FormDataRequest::requestWithURL(game_.client, server_.url());
  r->addFile(missing, "f");
  // run gives false because the request ends with an error.
  EXPECT_FALSE(run(r));
  // Extra draining gives a second failure report time to arrive, so the count of one is
  // meaningful.
  game_.drainFor(0.1);
  EXPECT_EQ(delegate_.failed, 1);
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, 6);
  EXPECT_EQ(r->error()->description, "No file exists at " + missing);
  // The failed entry is kept, with only the last path component as its file name.
  ASSERT_EQ(r->fileData().size(), 1u);  // the entry is still there
  EXPECT_EQ(r->fileData()[0].file_name, "none.zip");
}

TEST_F(FormRequest, ABodyOnAGetMakesItAPostWithItsLength) {
  const net::RequestPtr r = net::HTTPRequest::requestWithURL(game_.client, server_.url("/x"));
  r->addRequestHeader("Accept-Encoding", "identity");
  // Posting a body turns the GET into a POST and sets Content-Length to 5.
  r->appendPostData({'h', 'e', 'l', 'l', 'o'});
  ASSERT_TRUE(run(r));
  const nettest::ReceivedRequest got = server_.last();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.header("content-length"), "5");
  EXPECT_EQ(got.body, "hello");
  EXPECT_EQ(got.header("accept-encoding"), "gzip");  // the client inflates; it always asks for gzip
}

TEST_F(FormRequest, ACopyKeepsTheFormAndBuildsItsOwnBody) {
  const FormRequestPtr r = FormDataRequest::requestWithURL(game_.client, server_.url());
  r->addPostValue("7", "slot");
  r->addData({'z'}, "level");
  r->setTag(10);
  // copy returns a plain request pointer; the cast checks that the copy is still a form request.
  const net::RequestPtr c = r->copy();
  auto* form = dynamic_cast<FormDataRequest*>(c.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->postData().size(), 1u);
  EXPECT_EQ(form->fileData().size(), 1u);
  // The tag carries over to the copy along with the value and the data.
  EXPECT_EQ(c->tag(), 10);
  ASSERT_TRUE(run(c));
  // Because data was added, the copy builds a multipart body, and the slot value appears as its
  // own part.
  EXPECT_NE(server_.last().body.find("name=\"slot\"\r\n\r\n7"), std::string::npos);
}

}  // namespace
