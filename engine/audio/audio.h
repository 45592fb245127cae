// Audio: the runtime's one audio backend, reached with runtime.GetOrAddSystem<Audio>().
// Until the platform installs a device backend, it holds a NullAudioBackend, so headless runs and
// tests play "into" a recorder. Replacing the backend drops the old one and every voice it had.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/runtime.h"

namespace sr {

class Audio : public RuntimeSystem {
 public:
  Audio();
  ~Audio() override;

  AudioBackend& backend() { return *backend_; }
  // Installs a backend (a null pointer puts back a NullAudioBackend) and returns it.
  AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
  // The backend as a T, or null when it is something else (tests ask for the NullAudioBackend).
  template <class T>
  T* BackendAs() {
    return dynamic_cast<T*>(backend_.get());
  }

 private:
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace sr
