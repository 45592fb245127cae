// ParticleEffect: a burst of coloured pieces that plays when its object is activated and, after
// `duration`, deactivates its own object (so a pool can hand it out again).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace sr {

class ParticleEffect : public Component {
 public:
  float duration = 1.0f;
  int count = 16;
  glm::vec4 color{1.0f};
  glm::vec4 colorB{1.0f};  // pieces pick a colour between color and colorB
  float speed = 4.0f;
  float gravity = 9.0f;
  float size = 0.15f;
  bool playOnEnable = true;

  bool isPlaying() const { return playing_; }
  float elapsed() const { return elapsed_; }
  unsigned seed() const { return seed_; }
  void Play() {
    playing_ = true;
    elapsed_ = 0.0f;
    ++seed_;
  }

  void OnEnable() override {
    if (playOnEnable) Play();
  }
  void Update() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0.0f;
  unsigned seed_ = 0;
};

}  // namespace sr
