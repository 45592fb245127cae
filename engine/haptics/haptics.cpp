// Haptics: counts and keeps the latest pulses, drives the device and runs the camera shake.
// The shake fades with the square of the time left, so it ends softly instead of stopping dead;
// a weaker pulse during a stronger shake does not cut it short.
#include "engine/haptics/haptics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sr {

Haptics::Haptics() { pulses_.reserve(kKeptPulses); }
Haptics::~Haptics() = default;

void Haptics::Pulse(HapticKind kind, int controllerNumber) {
  // Room is made before the push, so the record never reallocates.
  if (pulses_.size() == kKeptPulses) pulses_.erase(pulses_.begin());
  pulses_.push_back({kind, controllerNumber});
  const auto k = static_cast<std::size_t>(kind);
  if (k < counts_.size()) ++counts_[k];
  if (kind == HapticKind::None) return;
  const HapticProfile profile = ProfileOf(kind);
  if (device_) device_->Rumble(profile, controllerNumber);
  if (profile.shake >= shakeAmplitude() && profile.seconds > 0.0f) {
    shakePeak_ = profile.shake;
    shakeTotal_ = profile.seconds;
    shakeLeft_ = profile.seconds;
  }
}

int Haptics::CountPulses(HapticKind kind) const {
  const auto k = static_cast<std::size_t>(kind);
  return k < counts_.size() ? counts_[k] : 0;
}

void Haptics::ClearPulses() {
  pulses_.clear();
  counts_.fill(0);
}

float Haptics::shakeAmplitude() const {
  if (shakeLeft_ <= 0.0f || shakeTotal_ <= 0.0f) return 0.0f;
  const float f = shakeLeft_ / shakeTotal_;
  return shakePeak_ * f * f;
}

glm::vec2 Haptics::ShakeOffset() const {
  const float a = shakeAmplitude();
  if (a == 0.0f) return glm::vec2(0.0f);
  // Two unrelated frequencies, so the wobble has no visible pattern.
  constexpr double twoPi = 2.0 * std::numbers::pi;
  return a * glm::vec2(static_cast<float>(std::sin(twoPi * 23.0 * shakeClock_)),
                       static_cast<float>(std::sin(twoPi * 31.0 * shakeClock_ + 1.3)));
}

void Haptics::AfterUpdate(Runtime&, float, float realDt) {
  if (shakeLeft_ <= 0.0f) return;
  shakeClock_ += static_cast<double>(realDt);
  shakeLeft_ = std::max(0.0f, shakeLeft_ - realDt);
}

}  // namespace sr
