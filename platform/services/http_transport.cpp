// HttpTransport's loader. The places it looks, in order: the executable's own folder (the build
// tree, or a copy of the game with its files beside it), the installed library folder relative to
// the executable, and the folder the build wrote the module to (tests run from a folder below it).
#include "platform/services/http_transport.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

namespace sr {

namespace {

using Entry = const HttpTransport* (*)(int version);

std::vector<std::filesystem::path> Places() {
  std::vector<std::filesystem::path> places;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    places.push_back(exe.parent_path() / HttpTransport::kModuleFile);
#ifdef SQUADRUN_HTTP_MODULE_INSTALL_DIR
    places.push_back((exe.parent_path() / SQUADRUN_HTTP_MODULE_INSTALL_DIR / HttpTransport::kModuleFile).lexically_normal());
#endif
  }
#ifdef SQUADRUN_HTTP_MODULE_BUILD_DIR
  places.push_back(std::filesystem::path(SQUADRUN_HTTP_MODULE_BUILD_DIR) / HttpTransport::kModuleFile);
#endif
  // The build tree is often the executable's own folder: each place once.
  std::vector<std::filesystem::path> unique;
  for (auto& place : places)
    if (std::find(unique.begin(), unique.end(), place) == unique.end()) unique.push_back(std::move(place));
  return unique;
}

struct Loaded {
  const HttpTransport* transport = nullptr;
  std::string why;
};

Loaded Load() {
  Loaded l;
  std::string tried;
  for (const auto& place : Places()) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) {
      tried += (tried.empty() ? "" : ", ") + place.parent_path().string();
      continue;
    }
    l.transport = HttpTransport::LoadFrom(place, l.why);
    return l;  // the first module found is the one meant; a broken one is not passed over
  }
  l.why = std::string("no ") + HttpTransport::kModuleFile + " in " + (tried.empty() ? "any known folder" : tried);
  return l;
}

}  // namespace

const HttpTransport* HttpTransport::LoadFrom(const std::filesystem::path& file, std::string& why) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    why = "cannot load " + file.string() + " (" + (reason ? reason : "unknown reason") + ")";
    return nullptr;
  }
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kEntry));
  const HttpTransport* transport = entry ? entry(kVersion) : nullptr;
  if (!entry) {
    why = file.string() + " has no " + kEntry;
  } else if (!transport) {
    why = file.string() + " is from another build of the game";
  } else if (!transport->NewClient || !transport->NewServer) {
    why = file.string() + " lacks part of the HTTP transport";
    transport = nullptr;
  }
  if (!transport) dlclose(handle);  // nothing of it is used
  return transport;
}

const HttpTransport* HttpTransport::Get(std::string& why) {
  static const Loaded loaded = Load();
  if (!loaded.transport) why = loaded.why;
  return loaded.transport;
}

}  // namespace sr
