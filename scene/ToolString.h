#pragma once
// The model toolkit's own byte string. It keeps the toolkit free of the engine: the
// resource reader builds its paths with it, and it offers the usual string facilities.
// Buffers grow to exactly what is needed, never by a factor, and are always
// NUL-terminated.
#include <cstdint>

class CToolString {
 public:
  // "No position" for results, "up to the end" for counts.
  static constexpr std::uint32_t npos = 0xFFFFFFFFu;

  CToolString();
  CToolString(const char* text, std::uint32_t count = npos);
  CToolString(const CToolString& other, std::uint32_t position = 0, std::uint32_t count = npos);
  CToolString(std::uint32_t count, char ch);
  CToolString(char ch);
  virtual ~CToolString();

  // Assignment. Every form may take (a part of) this very string.
  CToolString& assign(const char* chars, std::uint32_t n);
  CToolString& assign(const char* text);
  CToolString& assign(const CToolString& other);
  CToolString& assign(const CToolString& other, std::uint32_t position, std::uint32_t count);
  CToolString& assign(std::uint32_t n, char ch);
  CToolString& operator=(const char* text);
  CToolString& operator=(const CToolString& other);
  CToolString& operator=(char ch);

  // Appending. Appending (a part of) this very string works too.
  CToolString& append(const char* chars, std::uint32_t n);
  CToolString& append(const char* text);
  CToolString& append(const CToolString& other);
  CToolString& append(const CToolString& other, std::uint32_t position, std::uint32_t count);
  CToolString& append(std::uint32_t n, char ch);
  CToolString& append(char ch);
  CToolString& operator+=(const char* text);
  CToolString& operator+=(const CToolString& other);
  CToolString& operator+=(char ch);

  // Access and size.
  const char* c_str() const { return data_; }
  const char* data() const { return data_; }
  std::uint32_t length() const { return length_; }
  std::uint32_t size() const { return length_; }
  std::uint32_t capacity() const { return capacity_; }
  static std::uint32_t max_size() { return 0x7fffffffu; }
  bool empty() const { return length_ == 0; }
  char& operator[](std::uint32_t position) { return data_[position]; }
  const char& operator[](std::uint32_t position) const { return data_[position]; }
  // Copies up to n characters from the position, without a NUL; answers n.
  std::uint32_t copy(char* destination, std::uint32_t n, std::uint32_t position = 0) const;

  // Changing the size.
  void clear();
  void reserve(std::uint32_t n);
  void resize(std::uint32_t n, char ch = '\0');
  CToolString& erase(std::uint32_t position = 0, std::uint32_t count = npos);
  void swap(CToolString& other);
  CToolString substr(std::uint32_t position = 0, std::uint32_t count = npos) const;

  // Whole-text comparison (strcmp).
  int compare(const CToolString& other) const;
  int compare(const char* text) const;
  // Counted comparison: at most n characters from the position against the other text.
  int compare(std::uint32_t position, std::uint32_t n, const CToolString& other) const;
  int compare(std::uint32_t position, std::uint32_t n, const CToolString& other, std::uint32_t otherPosition,
              std::uint32_t m) const;
  int compare(std::uint32_t position, std::uint32_t n, const char* text) const;
  int compare(std::uint32_t position, std::uint32_t n, const char* text, std::uint32_t m) const;

  // Searches. The forward ones start at the position; the reverse ones count the
  // position back from the end (0 starts at the last character).
  std::uint32_t find_first_not_of(char ch, std::uint32_t position = 0) const;
  std::uint32_t find_first_not_of(const char* set, std::uint32_t position = 0) const;
  std::uint32_t find_first_not_of(const char* set, std::uint32_t position, std::uint32_t n) const;
  std::uint32_t find_first_not_of(const CToolString& set, std::uint32_t position = 0) const;
  std::uint32_t find_first_of(char ch, std::uint32_t position = 0) const;
  std::uint32_t find_first_of(const char* set, std::uint32_t position = 0) const;
  std::uint32_t find_first_of(const char* set, std::uint32_t position, std::uint32_t n) const;
  std::uint32_t find_first_of(const CToolString& set, std::uint32_t position = 0) const;
  std::uint32_t find_last_not_of(char ch, std::uint32_t position = 0) const;
  std::uint32_t find_last_not_of(const char* set, std::uint32_t position = 0) const;
  std::uint32_t find_last_not_of(const char* set, std::uint32_t position, std::uint32_t n) const;
  std::uint32_t find_last_not_of(const CToolString& set, std::uint32_t position = 0) const;
  std::uint32_t find_last_of(char ch, std::uint32_t position = 0) const;
  std::uint32_t find_last_of(const char* set, std::uint32_t position = 0) const;
  std::uint32_t find_last_of(const char* set, std::uint32_t position, std::uint32_t n) const;
  std::uint32_t find_last_of(const CToolString& set, std::uint32_t position = 0) const;

  // Maps 'A'..'Z' to 'a'..'z' in place.
  CToolString& toLower();

 private:
  std::uint32_t findForward(const char* set, std::uint32_t n, std::uint32_t position, bool inSet) const;
  std::uint32_t findBackward(const char* set, std::uint32_t n, std::uint32_t position, bool inSet) const;

  char* data_ = nullptr;
  std::uint32_t length_ = 0;
  std::uint32_t capacity_ = 0;
};

bool operator==(const CToolString& a, const CToolString& b);
bool operator==(const CToolString& a, const char* b);
bool operator!=(const CToolString& a, const CToolString& b);
bool operator!=(const CToolString& a, const char* b);
bool operator<(const CToolString& a, const CToolString& b);

CToolString operator+(const CToolString& a, const CToolString& b);
CToolString operator+(const CToolString& a, const char* b);
CToolString operator+(const CToolString& a, char b);
CToolString operator+(const char* a, const CToolString& b);
CToolString operator+(char a, const CToolString& b);

// File-name helpers. Separators are '/' first, '\\' when there is no '/'.
CToolString fileExtensionOf(const CToolString& path);    // from the last '.', or empty
CToolString directoryOf(const CToolString& path);        // before the last separator, or empty
CToolString fileNameOf(const CToolString& path);         // after the last separator, or all
CToolString trimLeadingBlanks(const CToolString& text);  // without leading spaces and tabs
