// ImageMover: the reward animation. When its object is first activated, its images fly together from
// where they lie to a target on the canvas; on arrival the cash text is refreshed and the images are
// removed.
// Guarantees: all images share one progress value, so they leave and arrive in the same frame; the
// flight time is the first image's distance over moveSpeed; the target is read afresh each frame; a
// first image already on the target finishes in the first step without dividing by zero.
// Positions are canvas units (the centre of each rect as laid out on the current screen).
// Two presentation values (0 by default, which is the plain straight flight): with `stagger` the
// images leave one after another, the last of the list first, and land one after another, the first
// of the list last, at the same arrival time; the wallet text counts up as each one lands. With
// `arcHeight` every image bows sideways along its way instead of flying straight.
#pragma once

#include <string_view>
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
  float stagger = 0.0f;    // share of the flight between two images leaving (at most 0.9 across all)
  float arcHeight = 0.0f;  // canvas units the path bows out at its middle (to the left of the way)
  // Restarted on the target (and under it) each time an image lands while others still fly.
  static constexpr std::string_view LandedTween = "Landed";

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
  double startTime_ = 0.0;  // game seconds
  std::size_t landed_ = 0;
  int shownAtStart_ = 0;  // the wallet text when the flight began (the reward is paid already)
};

}  // namespace game
