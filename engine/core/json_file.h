// The one way the game reads a JSON file: bounded, never throwing, and with one error line and a
// fallback when the file cannot be used. Outside files (levels, tables, mods) go through here so a
// directory, a FIFO, a huge file or a deeply nested document is a plain fault, never a hang, a crash
// or gigabytes of memory.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace sr {

// A level or table is a few kilobytes; a file above this size is refused unread.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 1u << 20;  // 1 MiB
// Arrays and objects nested deeper than this are refused (the shipped files nest 4 deep).
inline constexpr int kMaxJsonDepth = 32;

// Parses one document; on a fault returns nothing and says why in `error` ("not valid JSON at
// byte 12", "nested deeper than 32").
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error);

// Reads a regular file of at most kMaxJsonFileBytes and parses it as above; a missing file, a
// directory, a FIFO or a device is refused before it is opened for reading.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error);

// Reads `path` and hands the document to `parse(doc, &why)`, which returns the value or nothing
// with a reason. On any fault (including an exception from `parse`) logs one line
// "<what> <path>: <why>; <instead>" and returns `fallback()`.
template <class T, class Parse, class Fallback>
T LoadJsonFile(const std::string& path, std::string_view what, std::string_view instead, Parse&& parse,
               Fallback&& fallback) {
  std::string why;
  try {
    if (std::optional<nlohmann::json> doc = ReadJsonFile(path, &why)) {
      std::optional<T> value = parse(*doc, &why);
      if (value) return std::move(*value);
    }
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (why.empty()) why = "cannot be used";
  Log::Error("{} {}: {}; {}", what, path, why, instead);
  return fallback();
}

}  // namespace sr
