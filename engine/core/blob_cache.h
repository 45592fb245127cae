// BlobCache: what the game makes at start-up and takes long to make (the baked glyph atlas, the
// synthesised clips), kept as files in the data directory and keyed by a hash of everything it is made
// from, plus a salt that names the program build. A cache file is outside input: it is used only when
// its header (magic, format version, key, payload size, payload hash) matches and the caller's reader
// accepts the payload; anything else (missing, short, damaged, another version, other content) is
// made afresh and written again, with one line when a file was there but unusable. Files are written
// under a temporary name and renamed into place, so a reader never sees half of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sr {

// A 64-bit hash of bytes (not cryptographic): tells contents apart and catches a damaged file.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 0);
// Folds one value into a running hash.
std::uint64_t HashCombine(std::uint64_t hash, std::uint64_t value);

// Appends plain values to a byte buffer, in this machine's byte order (cache files are never shared
// between machines: a foreign one fails its key or its reader).
class BlobWriter {
 public:
  template <class T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    PutBytes(&value, sizeof value);
  }
  void PutBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void PutString(std::string_view s) {
    Put<std::uint64_t>(s.size());
    PutBytes(s.data(), s.size());
  }
  template <class T>
  void PutVector(const std::vector<T>& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Put<std::uint64_t>(v.size());
    PutBytes(v.data(), v.size() * sizeof(T));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads back what a BlobWriter wrote. Every read is bounded: past the end, or a count above the
// caller's limit, it returns false and reads nothing more.
class BlobReader {
 public:
  explicit BlobReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(&value, sizeof value);
  }
  bool GetBytes(void* out, std::size_t size) {
    if (failed_ || size > bytes_.size() - at_) return Fail();
    if (size) std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool GetString(std::string& s, std::size_t maxSize) {
    std::uint64_t n = 0;
    if (!Get(n) || n > maxSize || n > bytes_.size() - at_) return Fail();
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  template <class T>
  bool GetVector(std::vector<T>& v, std::size_t maxCount) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::uint64_t n = 0;
    if (!Get(n) || n > maxCount || n > (bytes_.size() - at_) / sizeof(T)) return Fail();
    v.resize(static_cast<std::size_t>(n));
    return GetBytes(v.data(), v.size() * sizeof(T));
  }
  // True once everything was read and nothing failed: a reader checks this last, so trailing bytes
  // are a fault too.
  bool done() const { return !failed_ && at_ == bytes_.size(); }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

class BlobCache {
 public:
  static constexpr std::uint32_t kFormatVersion = 1;
  static constexpr std::uint64_t kMaxPayloadBytes = 64u << 20;  // far above anything the game keeps

  BlobCache() = default;  // no directory: nothing is kept, everything is made
  // Keeps files in `dir` (made when first written). `salt` names the build that writes them, so a
  // new build never reads what an older one made.
  BlobCache(std::filesystem::path dir, std::uint64_t salt) : dir_(std::move(dir)), salt_(salt) {}

  bool enabled() const { return !dir_.empty(); }
  std::filesystem::path PathOf(std::string_view name) const { return dir_ / (std::string(name) + ".cache"); }

  // The payload stored for `name` under `key`, or nothing (one line when a file was there but
  // could not be used).
  std::optional<std::vector<std::uint8_t>> Load(std::string_view name, std::uint64_t key) const;
  // Writes the payload atomically; false (and one line) when it cannot be written.
  bool Store(std::string_view name, std::uint64_t key, std::span<const std::uint8_t> payload) const;

  // The value for `name`: `decode(bytes)` (an optional) of the stored payload when there is one and
  // it accepts it, else `make()`, whose `encode(value)` (a BlobWriter) is then stored.
  template <class Make, class Encode, class Decode>
  auto GetOrMake(std::string_view name, std::uint64_t key, Make&& make, Encode&& encode, Decode&& decode) const
      -> decltype(make()) {
    if (enabled()) {
      if (std::optional<std::vector<std::uint8_t>> bytes = Load(name, key)) {
        if (auto value = decode(std::span<const std::uint8_t>(*bytes))) return std::move(*value);
        Rejected(name);
      }
    }
    auto value = make();
    if (enabled()) Store(name, key, encode(value).bytes());
    return value;
  }

 private:
  void Rejected(std::string_view name) const;
  std::uint64_t FileKey(std::uint64_t key) const { return HashCombine(salt_, key); }

  std::filesystem::path dir_;
  std::uint64_t salt_ = 0;
};

}  // namespace sr
