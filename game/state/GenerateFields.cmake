# Turns GameData.fields into C++ at configure time (the table is a configure dependency,
# so editing it re-runs this):
#   <outdir>/GameDataFields.gen.h     struct GameDataFields with every field, the bounded API
#                                     of each table (its storage private, so the API is the
#                                     only way in), the list of field names and of tables as
#                                     X-macros, and the field counts
#   <outdir>/GameDataAccessors.gen.inc  the getters and setters, included inside GameData
# Files are only rewritten when their text changes, so an unchanged table rebuilds nothing.

function(rv_generate_game_data_fields table outdir)
  file(STRINGS "${table}" lines)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")

  set(members "")
  set(table_storage "")
  set(table_api "")
  set(accessors "")
  set(names "")
  set(tables "")
  set(access "")
  set(total 0)
  set(with_accessors 0)
  set(seen "")

  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^group (.+)$")
      string(APPEND members "\n  // ${CMAKE_MATCH_1}\n")
      continue()
    endif()
    # A comment after the fields ("# [ms] ...") goes with each of them into the header.
    set(note "")
    if(line MATCHES "^([^#]*[^# \t])[ \t]+#[ \t]*(.*)$")
      set(line "${CMAKE_MATCH_1}")
      set(note "${CMAKE_MATCH_2}")
    endif()

    string(REGEX REPLACE "[ \t]+" ";" tokens "${line}")
    list(GET tokens 0 first)
    set(raw OFF)
    set(table_count "")
    if(first STREQUAL "raw")
      set(raw ON)
      list(REMOVE_AT tokens 0)
    elseif(first STREQUAL "table")
      # table <type> <name>[N] count <count field>: one fixed array tied to its count.
      set(raw ON)
      list(REMOVE_AT tokens 0)
      list(LENGTH tokens ntok)
      if(NOT ntok EQUAL 4)
        message(FATAL_ERROR "GameData.fields: a table line is 'table <type> <name>[N] count <field>': '${line}'")
      endif()
      list(GET tokens 2 kw)
      list(GET tokens 3 table_count)
      if(NOT kw STREQUAL "count")
        message(FATAL_ERROR "GameData.fields: a table line is 'table <type> <name>[N] count <field>': '${line}'")
      endif()
      list(REMOVE_AT tokens 2 3)
    endif()
    list(GET tokens 0 type)
    list(REMOVE_AT tokens 0)
    list(LENGTH tokens count)
    if(count EQUAL 0)
      message(FATAL_ERROR "GameData.fields: no field names in line '${line}'")
    endif()

    # C++ type, and whether the getter hands out a reference instead of a copy.
    set(byref OFF)
    if(type STREQUAL "i32")
      set(cpp "std::int32_t")
    elseif(type STREQUAL "u32")
      set(cpp "std::uint32_t")
    elseif(type STREQUAL "u16")
      set(cpp "std::uint16_t")
    elseif(type STREQUAL "u8")
      set(cpp "std::uint8_t")
    elseif(type STREQUAL "f32")
      set(cpp "float")
    elseif(type STREQUAL "f64")
      set(cpp "double")
    elseif(type STREQUAL "bool")
      set(cpp "bool")
    elseif(type STREQUAL "point")
      set(cpp "GamePoint")
    elseif(type STREQUAL "vec3")
      set(cpp "GameVec3")
    elseif(type STREQUAL "matrix")
      set(cpp "float*")
    elseif(type STREQUAL "string")
      set(cpp "std::string")
      set(byref ON)
    elseif(type STREQUAL "plist")
      set(cpp "platform::PlistValue")
      set(byref ON)
    elseif(type MATCHES "^ref:(.+)$")
      set(cpp "std::shared_ptr<${CMAKE_MATCH_1}>")
      set(byref ON)
    elseif(type MATCHES "^[A-Za-z_][A-Za-z0-9_]*\\*$")
      set(cpp "${type}")
    elseif(type MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      set(cpp "${type}")
      set(byref ON)
    else()
      message(FATAL_ERROR "GameData.fields: unknown type '${type}' in line '${line}'")
    endif()

    foreach(field IN LISTS tokens)
      if(NOT field MATCHES "^([A-Za-z_][A-Za-z0-9_]*)((\\[[0-9]+\\])*)$")
        message(FATAL_ERROR "GameData.fields: bad field name '${field}' in line '${line}'")
      endif()
      set(name "${CMAKE_MATCH_1}")
      set(dims "${CMAKE_MATCH_2}")
      if(name IN_LIST seen)
        message(FATAL_ERROR "GameData.fields: field '${name}' appears twice")
      endif()
      list(APPEND seen "${name}")
      if(dims AND NOT raw)
        message(FATAL_ERROR "GameData.fields: table '${name}' must be marked raw (tables have no accessors)")
      endif()
      math(EXPR total "${total} + 1")

      set(note_line "")
      if(note)
        set(note_line "  // ${note}\n")
      endif()
      if(table_count)
        if(NOT dims MATCHES "^\\[([0-9]+)\\]$")
          message(FATAL_ERROR "GameData.fields: table '${name}' must have one dimension")
        endif()
        set(cap "${CMAKE_MATCH_1}")
        string(APPEND tables "  TABLE(${name}, ${table_count}, ${cap}) \\\n")
        string(APPEND table_storage "${note_line}  RvTableStorage<${cpp}, ${cap}> ${name};\n")
        string(APPEND table_api
          "\n  // ${name}: at most ${cap} entries, ${table_count} in use.\n"
          "${note_line}"
          "  static constexpr std::int32_t ${name}_capacity = ${cap};\n"
          "  std::int32_t ${name}_size() const { return rvTableSize(${table_count}, ${cap}); }\n"
          "  ${cpp}* ${name}_at(std::int32_t i) {\n"
          "    if (i < 0 || i >= ${name}_size()) return nullptr;\n"
          "    ${name}.touched(i + 1);\n"
          "    return &${name}[i];\n"
          "  }\n"
          "  const ${cpp}* ${name}_at(std::int32_t i) const { return i >= 0 && i < ${name}_size() ? &${name}[i] : nullptr; }\n"
          "  bool ${name}_append(${cpp} value) {\n"
          "    const std::int32_t n = ${name}_size();\n"
          "    if (n >= ${cap}) {\n"
          "      rvTableFull(\"${name}\", ${cap});\n"
          "      return false;\n"
          "    }\n"
          "    ${name}.touched(n + 1);\n"
          "    ${name}[n] = std::move(value);\n"
          "    ${table_count} = n + 1;\n"
          "    return true;\n"
          "  }\n"
          "  bool ${name}_removeAt(std::int32_t i) {\n"
          "    const std::int32_t n = ${name}_size();\n"
          "    if (i < 0 || i >= n) return false;\n"
          "    ${name}.touched(n);\n"
          "    for (std::int32_t k = i; k + 1 < n; ++k) ${name}[k] = std::move(${name}[k + 1]);\n"
          "    ${name}[n - 1] = ${cpp}{};\n"
          "    ${table_count} = n - 1;\n"
          "    return true;\n"
          "  }\n"
          "  std::span<${cpp}> ${name}_entries() {\n"
          "    ${name}.touched(${name}_size());\n"
          "    return {${name}.data(), static_cast<std::size_t>(${name}_size())};\n"
          "  }\n"
          "  std::span<const ${cpp}> ${name}_entries() const { return {${name}.data(), static_cast<std::size_t>(${name}_size())}; }\n"
          "  void ${name}_clear() {\n"
          "    ${name}.reset();\n"
          "    ${table_count} = 0;\n"
          "  }\n")
        continue()
      endif()
      if(raw)
        if(NOT access STREQUAL "public")
          string(APPEND members " public:\n")
          set(access "public")
        endif()
        string(APPEND members "${note_line}  ${cpp} ${name}${dims}{};\n")
        string(APPEND names "  RAW(${name}) \\\n")
      else()
        if(NOT access STREQUAL "protected")
          string(APPEND members " protected:\n")
          set(access "protected")
        endif()
        string(APPEND members "${note_line}  ${cpp} ${name}{};\n")
        math(EXPR with_accessors "${with_accessors} + 1")

        string(SUBSTRING "${name}" 0 1 head)
        string(SUBSTRING "${name}" 1 -1 rest)
        string(TOUPPER "${head}" head)
        string(APPEND names "  ACCESSOR(${name}, set${head}${rest}) \\\n")
        if(note)
          string(APPEND accessors "// ${name}: ${note}\n")
        endif()
        if(byref)
          string(APPEND accessors
            "const ${cpp}& ${name}() const { return GameDataFields::${name}; }\n"
            "void set${head}${rest}(${cpp} value) { GameDataFields::${name} = std::move(value); }\n")
        else()
          string(APPEND accessors
            "${cpp} ${name}() const { return GameDataFields::${name}; }\n"
            "void set${head}${rest}(${cpp} value) { GameDataFields::${name} = value; }\n")
        endif()
      endif()
    endforeach()
  endforeach()

  set(header "// Generated from game/state/GameData.fields by GenerateFields.cmake. Do not edit.\n")
  string(APPEND header "#pragma once\n#include <cstdint>\n#include <memory>\n#include <string>\n\n")
  string(APPEND header "#include <algorithm>\n#include <span>\n#include <utility>\n\n")
  string(APPEND header "#include \"game/state/GameRecords.h\"\n#include \"game/state/TableStorage.h\"\n#include \"platform/Plist.h\"\n\n")
  string(APPEND header "// A table's count brought into 0 .. capacity, so a count that was stored wrong never\n")
  string(APPEND header "// reaches past the table; and the log line of a refused append.\n")
  string(APPEND header "template <typename Count>\n")
  string(APPEND header "constexpr std::int32_t rvTableSize(Count count, std::int32_t capacity) {\n")
  string(APPEND header "  return std::clamp<std::int32_t>(static_cast<std::int32_t>(count), 0, capacity);\n}\n")
  string(APPEND header "void rvTableFull(const char* table, std::int32_t capacity);\n\n")
  string(APPEND header "// The fields of GameData. Those with accessors are reached through them; a table tied\n")
  string(APPEND header "// to its count only through its bounded API; the other tables and the counts without\n")
  string(APPEND header "// accessors are public.\n")
  string(APPEND header "struct GameDataFields {${members}\n")
  string(APPEND header "  // ---- Tables tied to their counts -------------------------------------------------\n")
  string(APPEND header " public:${table_api}\n private:\n${table_storage}};\n\n")
  string(APPEND header "inline constexpr int kGameDataFieldCount = ${total};\n")
  string(APPEND header "inline constexpr int kGameDataAccessorFieldCount = ${with_accessors};\n\n")
  string(APPEND header "// Every field name in table order: ACCESSOR(name, setter) for fields with a getter\n")
  string(APPEND header "// and a setter, RAW(name) for the public ones without; the tables tied to a count are\n")
  string(APPEND header "// in RV_GAMEDATA_TABLE_LIST instead.\n")
  string(APPEND header "#define RV_GAMEDATA_FIELD_LIST(ACCESSOR, RAW) \\\n${names}  /* end of list */\n\n")
  string(APPEND header "// Every table tied to its count: TABLE(name, count field, capacity).\n")
  string(APPEND header "#define RV_GAMEDATA_TABLE_LIST(TABLE) \\\n${tables}  /* end of list */\n")

  set(inc "// Generated from game/state/GameData.fields by GenerateFields.cmake. Do not edit.\n")
  string(APPEND inc "// Included inside class GameData.\n${accessors}")

  file(MAKE_DIRECTORY "${outdir}")
  foreach(pair "GameDataFields.gen.h;header" "GameDataAccessors.gen.inc;inc")
    list(GET pair 0 file)
    list(GET pair 1 var)
    set(path "${outdir}/${file}")
    set(old "")
    if(EXISTS "${path}")
      file(READ "${path}" old)
    endif()
    if(NOT old STREQUAL "${${var}}")
      file(WRITE "${path}" "${${var}}")
    endif()
  endforeach()
endfunction()
