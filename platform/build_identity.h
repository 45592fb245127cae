// BuildIdentity: a number that names this build of the program, so what one build caches is never
// read by another (code that makes the cached things may have changed). It is the linker's build id
// of the executable when it has one, else its size and modification time; nothing when neither can
// be found (the caller then keeps no cache).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/core/blob_cache.h"

namespace sr {

std::optional<std::uint64_t> BuildIdentity();

// The start-up cache in `dataDir`'s "cache" folder, salted with BuildIdentity(); a cache that keeps
// nothing when `dataDir` is empty (progress lives in memory) or the build cannot be named.
BlobCache StartupCache(const std::filesystem::path& dataDir);

}  // namespace sr
