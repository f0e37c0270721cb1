#pragma once
// Level files made to harm: a number that becomes a position, an angle or the light
// direction holds a value no level can hold, written the ways a property list can write it.
// The reader tests and the whole-game ride test share the table.
#include <string>
#include <vector>

struct HostileSpelling {
  const char* element;  // the property-list element the value is written as
  const char* text;
};

// Not a number, infinities, reals beyond a float, a huge angle or place, and the same as
// text and as an integer (the reader takes numbers from either).
inline const std::vector<HostileSpelling>& hostileSpellings() {
  static const std::vector<HostileSpelling> spellings = {
      {"real", "nan"},
      {"real", "NaN"},
      {"real", "inf"},
      {"real", "-inf"},
      {"real", "+inf"},
      {"real", "-Infinity"},
      {"real", "1e39"},
      {"real", "-1e39"},
      {"real", "1e30"},
      {"real", "-2e7"},
      {"string", "1e39"},
      {"string", "-1e999"},
      {"integer", "9223372036854775807"},
  };
  return spellings;
}

// The header keys that become positions, angles and the light direction.
inline const std::vector<std::string>& hostileHeaderKeys() {
  static const std::vector<std::string> keys = {"level_start_x",  "level_start_y",  "level_start_angle",
                                                "level_finish_x", "level_finish_y", "level_finish_angle",
                                                "light_dir_x",    "light_dir_y",    "light_dir_z"};
  return keys;
}

// The three numbers of element record n.
inline std::vector<std::string> hostileRecordKeys(int n) {
  const std::string k = std::to_string(n) + "_";
  return {k + "x", k + "y", k + "a"};
}

// `xml` (a property list) with the value element that follows <key>key</key> replaced by
// <element>text</element>; unchanged when the key is not there.
inline std::string withHostileValue(const std::string& xml, const std::string& key, const HostileSpelling& value) {
  const std::string keyTag = "<key>" + key + "</key>";
  const std::size_t at = xml.find(keyTag);
  if (at == std::string::npos) return xml;
  const std::size_t open = xml.find('<', at + keyTag.size());
  if (open == std::string::npos) return xml;
  const std::size_t nameEnd = xml.find_first_of(" />", open + 1);
  if (nameEnd == std::string::npos) return xml;
  const std::string name = xml.substr(open + 1, nameEnd - open - 1);
  const std::string closeTag = "</" + name + ">";
  const std::size_t close = xml.find(closeTag, open);
  if (close == std::string::npos) return xml;
  const std::string element = value.element;
  return xml.substr(0, open) + "<" + element + ">" + value.text + "</" + element + ">" +
         xml.substr(close + closeTag.size());
}
