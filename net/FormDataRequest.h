#pragma once
// A request whose body is a form: named text values and files (from disk or memory),
// built when the request runs into a URL-encoded body, or a multipart one as soon as a file
// is present. Any file makes the body go through a temporary file, so files are never held
// in memory whole; the level upload is this class's user.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/HTTPRequest.h"

namespace net {

class FormDataRequest;
using FormRequestPtr = std::shared_ptr<FormDataRequest>;

inline constexpr int kMultipartFormDataPostFormat = 0;
inline constexpr int kURLEncodedPostFormat = 1;
// The multipart boundary: fixed, as the level server expects it.
inline constexpr const char* kFormBoundary = "0xKhTmLbOuNdArY";

class FormDataRequest : public HTTPRequest {
 public:
  struct Value {
    std::string key;
    std::string value;
  };
  struct File {
    std::variant<std::string, Bytes> data;  // a path on disk, or the bytes themselves
    std::string content_type;
    std::string file_name;
    std::string key;
  };

  static FormRequestPtr requestWithURL(Client& client, const std::optional<Url>& url);
  static FormRequestPtr requestWithURL(Client& client, const std::string& url) {
    return requestWithURL(client, Url::parse(url));
  }
  // A request of the client `sibling` was made for (a retry of an exchange, say).
  static FormRequestPtr requestWithURL(const HTTPRequest& sibling, const std::string& url);

  void addPostValue(const std::string& value, const std::string& key);
  // Removes every earlier value of the key; the new one goes to the end.
  void setPostValue(const std::string& value, const std::string& key);
  // A file from disk; a missing file or a folder fails the request (code 6) when it runs.
  void addFile(const std::string& path, const std::string& key);
  void addFile(const std::string& path, const std::optional<std::string>& fileName,
               const std::optional<std::string>& contentType, const std::string& key);
  void setFile(const std::string& path, const std::string& key);
  void setFile(const std::string& path, const std::optional<std::string>& fileName,
               const std::optional<std::string>& contentType, const std::string& key);
  void addData(const Bytes& data, const std::string& key);
  void addData(const Bytes& data, const std::string& fileName, const std::optional<std::string>& contentType,
               const std::string& key);
  void setData(const Bytes& data, const std::string& key);
  void setData(const Bytes& data, const std::string& fileName, const std::optional<std::string>& contentType,
               const std::string& key);

  const std::vector<Value>& postData() const { return post_data_; }
  const std::vector<File>& fileData() const { return file_data_; }
  void setPostData(std::vector<Value> values) {
    post_data_ = std::move(values);
    has_post_data_ = true;
  }
  void setFileData(std::vector<File> files) {
    file_data_ = std::move(files);
    has_file_data_ = true;
  }
  int postFormat = kURLEncodedPostFormat;
  int stringEncoding = kUTF8StringEncoding;

  // RFC 3986 percent-encoding of every byte but ASCII letters, digits, "-", "." and "_".
  static std::string encodeURL(const std::string& text);

 protected:
  FormDataRequest(std::shared_ptr<ClientCore> client, const std::optional<Url>& url)
      : HTTPRequest(std::move(client), url) {}
  void buildPostBody() override;
  RequestPtr makeEmptyCopy() const override;
  void copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const override;

 private:
  void buildMultipartFormDataPostBody();
  void buildURLEncodedPostBody();
  void appendPostString(const std::string& text);
  // The UTF-8 text as bytes in `stringEncoding`.
  std::string inStringEncoding(const std::string& text) const;
  std::string charsetName() const;

  std::vector<Value> post_data_;
  std::vector<File> file_data_;
  bool has_post_data_ = false;
  bool has_file_data_ = false;
};

}  // namespace net
