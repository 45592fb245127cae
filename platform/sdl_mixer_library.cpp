// SdlMixerLibrary. Looked up by the library's versioned name, the one its package installs; every
// function must be there, so a mixer too old or broken is refused as a whole, never half used.
#include "platform/sdl_mixer_library.h"

#include <dlfcn.h>

namespace sr {

namespace {

constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

struct Loaded {
  SdlMixerLibrary library;
  std::string why;  // empty when the library is usable
};

template <typename Function>
bool Find(void* handle, const char* name, Function& out, std::string& why) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (!out) why = std::string(kLibraryName) + " has no " + name;
  return out != nullptr;
}

Loaded Load() {
  Loaded l;
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    l.why = std::string("cannot load ") + kLibraryName + " (" + (reason ? reason : "unknown reason") + ")";
    return l;
  }
  SdlMixerLibrary& m = l.library;
  const bool all = Find(handle, "Mix_OpenAudioDevice", m.OpenAudioDevice, l.why) &&
                   Find(handle, "Mix_QuerySpec", m.QuerySpec, l.why) &&
                   Find(handle, "Mix_CloseAudio", m.CloseAudio, l.why) &&
                   Find(handle, "Mix_AllocateChannels", m.AllocateChannels, l.why) &&
                   Find(handle, "Mix_ReserveChannels", m.ReserveChannels, l.why) &&
                   Find(handle, "Mix_GroupChannels", m.GroupChannels, l.why) &&
                   Find(handle, "Mix_GroupAvailable", m.GroupAvailable, l.why) &&
                   Find(handle, "Mix_GroupOldest", m.GroupOldest, l.why) &&
                   Find(handle, "Mix_QuickLoad_RAW", m.QuickLoadRaw, l.why) &&
                   Find(handle, "Mix_FreeChunk", m.FreeChunk, l.why) &&
                   Find(handle, "Mix_PlayChannelTimed", m.PlayChannelTimed, l.why) &&
                   Find(handle, "Mix_HaltChannel", m.HaltChannel, l.why) &&
                   Find(handle, "Mix_Playing", m.Playing, l.why) && Find(handle, "Mix_Volume", m.Volume, l.why);
  if (!all) dlclose(handle);  // nothing of it is used
  return l;
}

}  // namespace

const SdlMixerLibrary* SdlMixerLibrary::Get(std::string& why) {
  static const Loaded loaded = Load();
  if (!loaded.why.empty()) {
    why = loaded.why;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace sr
