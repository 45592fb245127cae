// SdlMixerLibrary: the SDL2_mixer functions the audio backend calls, looked up in the shared library
// the first time sound is opened. A run that never opens sound (screenshots, headless play, most
// tests) then never maps the mixer and the two dozen codec and synthesiser libraries it pulls in,
// which a link-time dependency would load, and search for every symbol, at each start.
// Loaded at most once per process and never unloaded: an open device plays from the mixer's code.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace sr {

struct SdlMixerLibrary {
  // The mixer, or null when it cannot be loaded or lacks one of these functions; `why` then says
  // which library or function and the loader's reason. Safe to call from any thread.
  static const SdlMixerLibrary* Get(std::string& why);

  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_ReserveChannels) ReserveChannels = nullptr;
  decltype(&::Mix_GroupChannels) GroupChannels = nullptr;
  decltype(&::Mix_GroupAvailable) GroupAvailable = nullptr;
  decltype(&::Mix_GroupOldest) GroupOldest = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoadRaw = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
};

}  // namespace sr
