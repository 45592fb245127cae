// BuildIdentity. The build id is read from the running executable's own note segments in memory
// (the first object dl_iterate_phdr reports is the executable), so it costs no file access.
#include "platform/build_identity.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <system_error>

namespace sr {

namespace {

// Computes a 64-bit number for the running build and opens the start-up cache under it. The build
// id in the executable's mapped notes is tried first; without one, the file's size and
// modification time are combined. The result is worked out once per process and kept, a failure
// included.
std::optional<std::uint64_t> LinkerBuildId() {
  std::optional<std::uint64_t> id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        auto& found = *static_cast<std::optional<std::uint64_t>*>(out);
        for (int i = 0; i < info->dlpi_phnum && !found; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          // The segment's address is relative to where the object was loaded, so the load base is
          // added to reach the mapped bytes.
          const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
          const unsigned char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const unsigned char* name = p + sizeof note;
            // Name and descriptor are each padded to a multiple of 4: a 5-byte name takes 8 bytes,
            // a 20-byte descriptor stays 20.
            const unsigned char* desc = name + ((note.n_namesz + 3u) & ~3u);
            const unsigned char* next = desc + ((note.n_descsz + 3u) & ~3u);
            // A note whose stated sizes run past the segment ends the walk before its contents are
            // read.
            if (next > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
                note.n_descsz > 0)
              found = HashBytes(desc, note.n_descsz);
            p = next;
          }
        }
        // A nonzero return stops dl_iterate_phdr after its first object.
        return 1;  // the executable only
      },
      &id);
  return id;
}

}  // namespace

std::optional<std::uint64_t> BuildIdentity() {
  static const std::optional<std::uint64_t> identity = []() -> std::optional<std::uint64_t> {
    if (auto id = LinkerBuildId()) return id;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(exe, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(exe, ec);
    if (ec) return std::nullopt;
    return HashCombine(HashCombine(0, size), static_cast<std::uint64_t>(time.time_since_epoch().count()));
  }();
  return identity;
}

BlobCache StartupCache(const std::filesystem::path& dataDir) {
  const std::optional<std::uint64_t> identity = BuildIdentity();
  if (dataDir.empty() || !identity) return {};
  return BlobCache(dataDir / "cache", *identity);
}

}  // namespace sr
