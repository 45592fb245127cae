// Audio system: owns the backend.
#include "engine/audio/audio.h"

#include "engine/audio/null_audio_backend.h"

namespace sr {

// The backend pointer is never left null, so backend() can dereference it unchecked; SetBackend
// replaces a null argument before storing it.
Audio::Audio() : backend_(std::make_unique<NullAudioBackend>()) {}
Audio::~Audio() = default;

AudioBackend& Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  return *backend_;
}

}  // namespace sr
