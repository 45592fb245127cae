// BlobCache. A file is a 40-byte header (magic, format version, key, payload size, payload hash)
// and the payload. The file's size must be exactly header plus payload, checked before the payload is
// read, so a huge or cut file costs nothing; anything but a regular file is refused unopened.
#include "engine/core/blob_cache.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/core/log.h"

namespace sr {

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ull;

// r must stay between 1 and 63, since r = 0 would shift x by 64, which is undefined; the callers
// pass 27 and 31.
std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Shifts bring high bits down and multiplications carry low bits up. Each step can be undone, the
// multipliers being odd, so two different states never end up equal.
std::uint64_t Avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

constexpr char kMagic[8] = {'S', 'R', 'C', 'A', 'C', 'H', 'E', '\0'};

struct Header {
  char magic[8];
  std::uint32_t version;
  // Fills the four bytes before key, so the struct has no hidden padding; Header h{} leaves it
  // zero.
  std::uint32_t reserved;
  std::uint64_t key;
  std::uint64_t size;
  std::uint64_t hash;
};
static_assert(sizeof(Header) == 40);

}  // namespace

// Mixes whole 8-byte words first, then the 0 to 7 bytes left over, zero-padded into one last word.
// For 11 bytes the loop takes one word and leaves size at 3, which is mixed in with the tail.
// Empty input skips both reads.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t h = seed ^ (static_cast<std::uint64_t>(size) * kP1);
  for (; size >= 8; size -= 8, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h ^= Rotl(w * kP2, 31) * kP1;
    h = Rotl(h, 27) * kP1 + kP3;
  }
  std::uint64_t tail = 0;
  if (size) std::memcpy(&tail, p, size);
  h ^= Rotl((tail ^ size) * kP2, 31) * kP1;
  return Avalanche(h);
}

// The running hash becomes the seed, so the order in which values are folded in matters.
std::uint64_t HashCombine(std::uint64_t hash, std::uint64_t value) { return HashBytes(&value, sizeof value, hash); }

std::optional<std::vector<std::uint8_t>> BlobCache::Load(std::string_view name, std::uint64_t key) const {
  if (!enabled()) return std::nullopt;
  const std::filesystem::path path = PathOf(name);
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || st.type() == std::filesystem::file_type::not_found) return std::nullopt;  // the first run
  // Another build's or other content's file is expected after an update; anything else is damage.
  auto unusable = [&](std::string_view why, bool damaged = true) -> std::optional<std::vector<std::uint8_t>> {
    if (damaged)
      Log::Error("cache {}: {}; made afresh", path.string(), why);
    else
      Log::Info("cache {}: {}; made afresh", path.string(), why);
    return std::nullopt;
  };
  if (st.type() != std::filesystem::file_type::regular) return unusable("not a regular file");
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) return unusable("cannot be read");
  // Must come before the payload size test below, whose unsigned subtraction would wrap for a file
  // under 40 bytes.
  if (fileSize < sizeof(Header)) return unusable("too short");
  std::ifstream in(path, std::ios::binary);
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return unusable("cannot be read");
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return unusable("not a cache file");
  if (h.version != kFormatVersion) return unusable("another format version");
  if (h.key != FileKey(key)) return unusable("made by another build or from other content", false);
  // Checked before the buffer is allocated, so a wrong size field cannot ask for more than the
  // limit. A 140-byte file must state a size of exactly 100.
  if (h.size > kMaxPayloadBytes || h.size != fileSize - sizeof(Header)) return unusable("cut short or too long");
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(h.size));
  if (!in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(payload.size())))
    return unusable("cannot be read");
  if (HashBytes(payload.data(), payload.size()) != h.hash) return unusable("damaged");
  return payload;
}

bool BlobCache::Store(std::string_view name, std::uint64_t key, std::span<const std::uint8_t> payload) const {
  if (!enabled() || payload.size() > kMaxPayloadBytes) return false;
  const std::filesystem::path path = PathOf(name);
  // Unique per writer, so two processes or threads writing the same entry never share a file.
  static std::atomic<unsigned> serial{0};
  // Sits beside the final file, so the rename stays within one directory.
  const std::filesystem::path temp =
      path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
  // Clears away the temporary file on a failing path; the removal error is dropped because the
  // file may not exist yet.
  auto failed = [&](std::string_view why) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    Log::Info("cache {}: {}; it is made again next time", path.string(), why);
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return failed("the folder cannot be made (" + ec.message() + ")");
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kFormatVersion;
  h.key = FileKey(key);
  h.size = payload.size();
  h.hash = HashBytes(payload.data(), payload.size());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    // Closing flushes the buffered bytes, so a write error that shows only then is still caught
    // below, before the rename replaces the old entry.
    out.close();
    if (!out) return failed("cannot be written");
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) return failed("cannot be put in place (" + ec.message() + ")");
  return true;
}

// Called by GetOrMake when Load accepted the file but decode refused its payload; it only logs,
// and the Store that follows replaces the file.
void BlobCache::Rejected(std::string_view name) const {
  Log::Error("cache {}: its contents do not fit; made afresh", PathOf(name).string());
}

}  // namespace sr
