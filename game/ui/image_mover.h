// ImageMover: the reward animation. When its object is first activated, its images fly together from
// where they lie to a target on the canvas; on arrival the cash text is refreshed and the images are
// removed.
// Guarantees: all images share one progress value, so they leave and arrive in the same frame; the
// flight time is the first image's distance over moveSpeed; the target is read afresh each frame; a
// first image already on the target finishes in the first step without dividing by zero.
// Positions are canvas units (the centre of each rect as laid out on the current screen).
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace game {

class ImageMover : public sr::Component {
 public:
  // Set in the scene.
  std::vector<sr::Ref<sr::RectTransform>> imagesToMove;
  sr::Ref<sr::RectTransform> targetTransform;
  float moveSpeed = 2.0f;  // canvas units per second

  std::vector<glm::vec3> initialPositions;

  void Start() override;

  // One step of the flight; true once it has ended.
  bool MoveImagesToTarget();

  // Where a widget sits (its rect centre, z = 0) and how to put it somewhere else.
  static glm::vec3 WorldPosition(const sr::RectTransform& rect, glm::ivec2 screen);
  static void SetWorldPosition(sr::RectTransform& rect, const glm::vec3& position, glm::ivec2 screen);

 private:
  glm::ivec2 Screen() const;

  bool firstStep_ = true;
  bool reachedEnd_ = false;  // the last step put the images on the target
  float journeyLength_ = 0.0f;
  float startTime_ = 0.0f;
};

}  // namespace game
