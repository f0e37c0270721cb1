// The multipart form body from both ends. The first byte chooses: even, the bytes are a
// hostile body for the server-side reader of the test kit, which must refuse or split it
// without reading past it; odd, the bytes become form values and data parts, the form
// builder writes its body, and the reader must give back exactly what went in whenever no
// name, file name or value could be mistaken for the grammar (quotes, line ends, the
// boundary itself).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/FormDataRequest.h"
#include "tests/net/kit/MultipartParser.h"

namespace {

class FormProbe : public net::FormDataRequest {
 public:
  explicit FormProbe(net::Client& client) : FormDataRequest(client.core(), net::Url::parse("http://127.0.0.1/rvlup")) {}
  using FormDataRequest::buildPostBody;
};

bool plain(const std::string& text) {
  return text.find_first_of("\"\r\n") == std::string::npos && text.find(net::kFormBoundary) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 65536) return 0;
  const bool build = data[0] & 1;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

  if (!build) {
    const auto parts = nettest::parseMultipart(rest, net::kFormBoundary);
    if (parts) {
      std::size_t total = 0;
      for (const auto& part : *parts) total += part.name.size() + part.data.size();
      if (total > rest.size()) std::abort();
    }
    nettest::multipartBoundary(rest);
    return 0;
  }

  // Fields separated by 0xFF: key, value, key, value...; a key starting with '@' is a data
  // part (its value the bytes, its key's rest the file name).
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start <= rest.size() && fields.size() < 16) {
    std::size_t sep = rest.find('\xff', start);
    if (sep == std::string::npos) sep = rest.size();
    fields.push_back(rest.substr(start, sep - start));
    start = sep + 1;
  }
  net::Client client;  // the form is built, never sent
  FormProbe form(client);
  form.postFormat = net::kMultipartFormDataPostFormat;
  struct Expected {
    std::string name, file_name, data;
    bool file;
  };
  std::vector<Expected> values, files;
  bool checkable = true;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& key = fields[i];
    const std::string& value = fields[i + 1];
    if (!key.empty() && key[0] == '@') {
      const std::string fileName = key.substr(1);
      form.addData(net::Bytes(value.begin(), value.end()), fileName, "application/zip", "file");
      files.push_back({"file", fileName, value, true});
      checkable = checkable && plain(fileName) && value.find(net::kFormBoundary) == std::string::npos;
    } else {
      form.addPostValue(value, key);
      values.push_back({key, "", value, false});
      checkable = checkable && plain(key) && value.find(net::kFormBoundary) == std::string::npos;
    }
  }
  if (values.empty() && files.empty()) return 0;
  form.buildPostBody();
  std::string body;
  if (!form.postBodyFilePath().empty()) {
    std::ifstream in(form.postBodyFilePath(), std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    body.assign(form.postBody().begin(), form.postBody().end());
  }
  if (form.postLength != body.size()) std::abort();
  const auto parts = nettest::parseMultipart(body, net::kFormBoundary);
  if (!checkable) return 0;
  if (!parts) std::abort();
  std::vector<Expected> expected = values;
  expected.insert(expected.end(), files.begin(), files.end());
  if (parts->size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const nettest::MultipartPart& got = (*parts)[i];
    if (got.name != expected[i].name || got.data != expected[i].data) std::abort();
    if (expected[i].file != got.file_name.has_value()) std::abort();
    if (expected[i].file && *got.file_name != expected[i].file_name) std::abort();
  }
  return 0;
}
