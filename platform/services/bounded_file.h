// BoundedFile: reads a small text file that is outside input (configuration, served values).
// Guarantees: never reads more than the given number of bytes into memory; a missing, unreadable or
// too large file is reported in plain words, never by an exception.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace sr {

class BoundedFile {
 public:
  enum class Status { Ok, Missing, Unreadable, TooLarge };
  // Fills `text` on Ok; otherwise `error` says what went wrong.
  static Status Read(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error);
};

}  // namespace sr
