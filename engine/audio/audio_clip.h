// AudioClip: a named sound as mono 16-bit PCM at its own sample rate.
// Clips are immutable once made and shared (std::shared_ptr<const AudioClip>) between the sources
// and backends that play them, so a clip lives as long as anything still plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sr {

struct AudioClip {
  std::string name;
  int sampleRate = 22050;
  std::vector<std::int16_t> samples;  // mono

  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
  bool empty() const { return samples.empty(); }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace sr
