/*
 * Turns a form of text values and files into the request's body when the request runs. The add
 * calls append to `post_data_` or `file_data_` and mark which kind is present; the set calls first
 * remove every entry with the same key. `buildPostBody` picks a URL-encoded body, or a multipart
 * one when that format is chosen or any file is present. Text goes through `inStringEncoding`, so
 * a Latin-1 form sends Latin-1 bytes. `copyFieldsTo` carries the whole form into copies except
 * HEAD twins.
 */
#include "net/FormDataRequest.h"

#include <sys/stat.h>

#include <algorithm>

#include "net/Client.h"

namespace net {

FormRequestPtr FormDataRequest::requestWithURL(Client& client, const std::optional<Url>& url) {
  return FormRequestPtr(new FormDataRequest(client.core(), url));
}

// The new request shares the client core of `sibling`, not one looked up from a `Client`.
FormRequestPtr FormDataRequest::requestWithURL(const HTTPRequest& sibling, const std::string& url) {
  return FormRequestPtr(new FormDataRequest(sibling.clientCoreHandle(), Url::parse(url)));
}

// Only the client and URL carry over here; `copyFieldsTo` adds the form fields.
RequestPtr FormDataRequest::makeEmptyCopy() const { return RequestPtr(new FormDataRequest(clientCoreHandle(), url())); }

void FormDataRequest::copyFieldsTo(HTTPRequest& copy, CopyPurpose purpose) const {
  HTTPRequest::copyFieldsTo(copy, purpose);
  // A HEAD twin sends no form.
  if (purpose == CopyPurpose::kHeadTwin) return;
  auto& c = static_cast<FormDataRequest&>(copy);
  c.post_data_ = post_data_;
  c.file_data_ = file_data_;
  c.has_post_data_ = has_post_data_;
  c.has_file_data_ = has_file_data_;
  c.postFormat = postFormat;
  c.stringEncoding = stringEncoding;
}

void FormDataRequest::addPostValue(const std::string& value, const std::string& key) {
  has_post_data_ = true;
  post_data_.push_back(Value{key, value});
}

void FormDataRequest::setPostValue(const std::string& value, const std::string& key) {
  std::erase_if(post_data_, [&](const Value& v) { return v.key == key; });
  addPostValue(value, key);
}

void FormDataRequest::addFile(const std::string& path, const std::string& key) {
  addFile(path, std::nullopt, std::nullopt, key);
}

void FormDataRequest::addFile(const std::string& path, const std::optional<std::string>& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
  has_file_data_ = true;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    // Told when the request runs, so a delegate set after this call still hears of it.
    failDuringSetUp(requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + path));
  }
  // With no name given, the name is what follows the last slash: "/tmp/a/level.dat" gives
  // "level.dat", and a path with no slash is used whole. A missing path is still added after the
  // setup error is recorded.
  const std::size_t slash = path.rfind('/');
  File file;
  file.data = path;
  file.file_name = fileName ? *fileName : (slash == std::string::npos ? path : path.substr(slash + 1));
  file.content_type = contentType ? *contentType : mimeTypeForFileAtPath(path);
  file.key = key;
  file_data_.push_back(std::move(file));
}

void FormDataRequest::setFile(const std::string& path, const std::string& key) {
  setFile(path, std::nullopt, std::nullopt, key);
}

void FormDataRequest::setFile(const std::string& path, const std::optional<std::string>& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
  std::erase_if(file_data_, [&](const File& f) { return f.key == key; });
  addFile(path, fileName, contentType, key);
}

void FormDataRequest::addData(const Bytes& data, const std::string& key) { addData(data, "file", std::nullopt, key); }

void FormDataRequest::addData(const Bytes& data, const std::string& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
  has_file_data_ = true;
  // The braces follow File's field order (data, content_type, file_name, key). Bytes sent without
  // a type go as application/octet-stream, and the short overloads name them "file".
  file_data_.push_back(File{data, contentType.value_or("application/octet-stream"), fileName, key});
}

void FormDataRequest::setData(const Bytes& data, const std::string& key) { setData(data, "file", std::nullopt, key); }

void FormDataRequest::setData(const Bytes& data, const std::string& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
  std::erase_if(file_data_, [&](const File& f) { return f.key == key; });
  addData(data, fileName, contentType, key);
}

std::string FormDataRequest::charsetName() const {
  // Only Latin-1 gets its own label; any other `stringEncoding` is labelled utf-8, and
  // `inStringEncoding` passes that text through unchanged.
  return stringEncoding == kISOLatin1StringEncoding ? "iso-8859-1" : "utf-8";
}

std::string FormDataRequest::inStringEncoding(const std::string& text) const {
  if (stringEncoding != kISOLatin1StringEncoding) return text;
  // UTF-8 text written as Latin-1; what Latin-1 cannot hold becomes "?".
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      // "é" is C3 A9: (0x03 << 6) | 0x29 = 0xE9, its Latin-1 byte. "Ā" (C4 80) decodes to 0x100,
      // which Latin-1 cannot hold, so it becomes "?".
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3Fu);
      bytes += code < 0x100 ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      // A lead byte of a three- or four-byte sequence, or a two-byte lead as the last byte,
      // becomes a single "?", and its continuation bytes are skipped.
      bytes += '?';
      ++i;
      while (i < text.size() && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return bytes;
}

void FormDataRequest::appendPostString(const std::string& text) {
  const std::string bytes = inStringEncoding(text);
  appendPostData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string FormDataRequest::encodeURL(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // A space becomes "%20", "~" becomes "%7E", and a UTF-8 "é" becomes "%C3%A9".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void FormDataRequest::buildPostBody() {
  if (haveBuiltPostBody) return;
  // With no values or files ever added, the body is built as for a plain request.
  if (!has_post_data_ && !has_file_data_) return HTTPRequest::buildPostBody();
  // Any file, even in a URL-encoded form, switches the body to streaming from disk.
  if (!file_data_.empty()) shouldStreamPostDataFromDisk = true;
  if (postFormat == kURLEncodedPostFormat) {
    buildURLEncodedPostBody();
  } else {
    buildMultipartFormDataPostBody();
  }
  HTTPRequest::buildPostBody();
}

void FormDataRequest::buildMultipartFormDataPostBody() {
  const std::string boundary = kFormBoundary;
  addRequestHeader("Content-Type", "multipart/form-data; charset=" + charsetName() + "; boundary=" + boundary);
  appendPostString("--" + boundary + "\r\n");
  const std::string separator = "\r\n--" + boundary + "\r\n";
  for (std::size_t i = 0; i < post_data_.size(); ++i) {
    appendPostString("Content-Disposition: form-data; name=\"" + post_data_[i].key + "\"\r\n\r\n");
    appendPostString(post_data_[i].value);
    // Separators go only between parts, so the opening boundary and the closing "--" boundary
    // frame the body. One value and one file give "--B", part, separator, part, "--B--".
    if (i + 1 < post_data_.size() || !file_data_.empty()) appendPostString(separator);
  }
  for (std::size_t j = 0; j < file_data_.size(); ++j) {
    const File& file = file_data_[j];
    appendPostString("Content-Disposition: form-data; name=\"" + file.key + "\"; filename=\"" + file.file_name +
                     "\"\r\n");
    appendPostString("Content-Type: " + file.content_type + "\r\n\r\n");
    // File contents are copied as they are, never recoded. A path is read from disk and in-memory
    // bytes are appended directly.
    if (const auto* path = std::get_if<std::string>(&file.data)) {
      appendPostDataFromFile(*path);
    } else {
      appendPostData(std::get<Bytes>(file.data));
    }
    if (j + 1 < file_data_.size()) appendPostString(separator);
  }
  appendPostString("\r\n--" + boundary + "--\r\n");
}

void FormDataRequest::buildURLEncodedPostBody() {
  // Files cannot be URL-encoded, so the format switches to multipart for good. Later builds and
  // copies keep the switched format.
  if (!file_data_.empty()) {
    postFormat = kMultipartFormDataPostFormat;
    buildMultipartFormDataPostBody();
    return;
  }
  addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=" + charsetName());
  // Pairs are joined by "&" with none after the last one: {a:1, b:2} gives "a=1&b=2".
  for (std::size_t i = 0; i < post_data_.size(); ++i) {
    // Escaped from the bytes in the form's encoding; the escapes themselves are ASCII.
    appendPostString(encodeURL(inStringEncoding(post_data_[i].key)) + "=" +
                     encodeURL(inStringEncoding(post_data_[i].value)) + (i + 1 < post_data_.size() ? "&" : ""));
  }
}

}  // namespace net
