// The ways a start-up cache file can be unusable, as a table every cache's test runs through: each
// entry spoils the file at `path` in place. Also RewritePayload, which changes a file's payload and
// mends its header to match, to plant a value only the cache could have supplied.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/blob_cache.h"
#include "engine/temp_dir.h"

namespace sr::test {

constexpr std::size_t kCacheHeaderBytes = 40;  // magic 8, version 4, reserved 4, key 8, size 8, hash 8

// Replaces the payload by edit(payload) and writes the header's size and hash to match, so the file
// is well formed and only its contents say what it holds.
inline void RewritePayload(const std::filesystem::path& path, const std::function<void(std::string&)>& edit) {
  std::string bytes = ReadBytes(path);
  std::string payload = bytes.substr(kCacheHeaderBytes);
  edit(payload);
  const std::uint64_t size = payload.size();
  const std::uint64_t hash = HashBytes(payload.data(), payload.size());
  std::memcpy(bytes.data() + 24, &size, 8);
  std::memcpy(bytes.data() + 32, &hash, 8);
  WriteBytes(path, bytes.substr(0, kCacheHeaderBytes) + payload);
}

struct CacheDamage {
  const char* name;
  std::function<void(const std::filesystem::path&)> apply;
  bool repairable = true;  // false: the cache can neither read nor replace it (said once each way)
};

inline std::vector<CacheDamage> CacheDamages() {
  auto edit = [](const std::function<void(std::string&)>& f) {
    return [f](const std::filesystem::path& p) {
      std::string bytes = ReadBytes(p);
      f(bytes);
      WriteBytes(p, bytes);
    };
  };
  return {
      {"one payload byte changed", edit([](std::string& b) { b[kCacheHeaderBytes + (b.size() - kCacheHeaderBytes) / 2] ^= 0x5A; })},
      {"cut in half", edit([](std::string& b) { b.resize(b.size() / 2); })},
      {"header only", edit([](std::string& b) { b.resize(kCacheHeaderBytes); })},
      {"empty", edit([](std::string& b) { b.clear(); })},
      {"a byte too many", edit([](std::string& b) { b.push_back('\0'); })},
      {"not a cache file", edit([](std::string& b) { b[0] = 'X'; })},
      {"another format version", edit([](std::string& b) { b[8] = static_cast<char>(b[8] + 1); })},
      {"another build or other content", edit([](std::string& b) { b[16] ^= 1; })},
      {"another kind of payload under a valid header",
       [](const std::filesystem::path& p) { RewritePayload(p, [](std::string& s) { s = std::string(4000, '\x7f'); }); }},
      {"the payload cut short under a valid header",
       [](const std::filesystem::path& p) { RewritePayload(p, [](std::string& s) { s.resize(s.size() - 3); }); }},
      {"a folder in its place",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       false},
  };
}

}  // namespace sr::test
