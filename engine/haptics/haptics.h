// Haptics: the runtime's pulse service, reached with runtime.GetOrAddSystem<Haptics>().
// Guarantees: every Pulse is counted by kind and forwarded to the device, and the latest
// kKeptPulses are kept in order (kind, controller), so a session of any length holds the same memory;
// each pulse starts a short, small camera shake that the renderer adds to the view. The shake
// decays on the real clock to exactly zero, and its offset is a fixed function of that clock, so
// headless runs are reproducible.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/haptics/haptic_device.h"
#include "engine/haptics/haptic_kind.h"

namespace sr {

class Haptics : public RuntimeSystem {
 public:
  struct PulseRecord {
    HapticKind kind;
    int controllerNumber;
  };

  static constexpr std::size_t kKeptPulses = 64;

  Haptics();
  ~Haptics() override;

  void Pulse(HapticKind kind, int controllerNumber = -1);

  void SetDevice(std::unique_ptr<HapticDevice> device) { device_ = std::move(device); }
  HapticDevice* device() const { return device_.get(); }

  // The latest kKeptPulses pulses, oldest first.
  const std::vector<PulseRecord>& pulses() const { return pulses_; }
  // Every pulse of `kind` since the start or the last ClearPulses.
  int CountPulses(HapticKind kind) const;
  void ClearPulses();

  // The shake's current size (world units) and the offset to add to the camera, in the camera's
  // right/up plane.
  float shakeAmplitude() const;
  glm::vec2 ShakeOffset() const;

  void AfterUpdate(Runtime& runtime, float gameDt, float realDt) override;

 private:
  std::unique_ptr<HapticDevice> device_;
  std::vector<PulseRecord> pulses_;
  std::array<int, static_cast<std::size_t>(HapticKind::None) + 1> counts_{};
  float shakePeak_ = 0.0f;
  float shakeTotal_ = 0.0f;
  float shakeLeft_ = 0.0f;
  double shakeClock_ = 0.0;  // drives the wobble; adds up over the whole session
};

}  // namespace sr
