// Haptics: the runtime's pulse service, reached with runtime.GetOrAddSystem<Haptics>().
// Guarantees: every Pulse is recorded (kind, controller) and forwarded to the device;
// each pulse starts a short, small camera shake that the renderer adds to the view. The shake
// decays on the real clock to exactly zero, and its offset is a fixed function of that clock, so
// headless runs are reproducible.
#pragma once

#include <glm/glm.hpp>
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

  Haptics();
  ~Haptics() override;

  void Pulse(HapticKind kind, int controllerNumber = -1);

  void SetDevice(std::unique_ptr<HapticDevice> device) { device_ = std::move(device); }
  HapticDevice* device() const { return device_.get(); }

  const std::vector<PulseRecord>& pulses() const { return pulses_; }
  int CountPulses(HapticKind kind) const;
  void ClearPulses() { pulses_.clear(); }

  // The shake's current size (world units) and the offset to add to the camera, in the camera's
  // right/up plane.
  float shakeAmplitude() const;
  glm::vec2 ShakeOffset() const;

  void AfterUpdate(Runtime& runtime, float gameDt, float realDt) override;

 private:
  std::unique_ptr<HapticDevice> device_;
  std::vector<PulseRecord> pulses_;
  float shakePeak_ = 0.0f;
  float shakeTotal_ = 0.0f;
  float shakeLeft_ = 0.0f;
  double shakeClock_ = 0.0;  // drives the wobble; adds up over the whole session
};

}  // namespace sr
