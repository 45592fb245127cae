// ImageMover: the frame-stepped flight on game time, in canvas units.
#include "game/ui/image_mover.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/tween/tween_animation.h"
#include "game/core/pp.h"
#include "game/ui/cash_manager.h"

namespace game {

glm::ivec2 ImageMover::Screen() const {
  if (const sr::Input* input = runtime().GetSystem<sr::Input>()) return input->screenSize();
  return {1080, 1920};
}

glm::vec3 ImageMover::WorldPosition(const sr::RectTransform& rect, glm::ivec2 screen) {
  const glm::vec2 c = rect.ComputeLayout(screen).rect.center();
  return {c.x, c.y, 0.0f};
}

void ImageMover::SetWorldPosition(sr::RectTransform& rect, const glm::vec3& position, glm::ivec2 screen) {
  // anchoredPosition is in the parent's units; the parent's scale turns them into canvas units.
  glm::vec2 parentScale(1.0f);
  if (sr::Transform* p = rect.transform().parent())
    if (const auto* pr = p->gameObject().GetComponent<sr::RectTransform>()) parentScale = pr->ComputeLayout(screen).scale;
  const glm::vec3 now = WorldPosition(rect, screen);
  const glm::vec2 delta(position.x - now.x, position.y - now.y);
  rect.anchoredPosition += glm::vec2(parentScale.x != 0.0f ? delta.x / parentScale.x : 0.0f,
                                     parentScale.y != 0.0f ? delta.y / parentScale.y : 0.0f);
}

void ImageMover::Start() {
  const glm::ivec2 screen = Screen();
  initialPositions.clear();
  for (const auto& img : imagesToMove)
    initialPositions.push_back(img ? WorldPosition(*img, screen) : glm::vec3(0.0f));
  if (Cash_Manager::instance) shownAtStart_ = Cash_Manager::instance->shownAmount();
  runtime().timers().StartRoutine([this] { return MoveImagesToTarget(); }, this);
}

bool ImageMover::MoveImagesToTarget() {
  sr::RectTransform* target = targetTransform.Get();
  if (!target || imagesToMove.empty() || !imagesToMove[0]) return true;  // a set-up fault: nothing to fly
  const glm::ivec2 screen = Screen();
  const glm::vec3 to = WorldPosition(*target, screen);
  if (firstStep_) {
    firstStep_ = false;
    journeyLength_ = glm::distance(initialPositions[0], to);
    startTime_ = time().time;
  }
  const glm::vec3 first = WorldPosition(*imagesToMove[0], screen);
  const glm::vec3 d = first - to;
  // Layout runs in floats, so an image put exactly on a target a thousand units away may read back a
  // few 1e-5 off; once the flight has reached its end, a hundredth of a unit counts as there.
  const float tolerance = reachedEnd_ ? 1e-4f : 1e-10f;
  if (glm::dot(d, d) < tolerance) {
    if (Cash_Manager::instance) Cash_Manager::instance->UpdateUI();
    for (const auto& img : imagesToMove)
      if (img) runtime().Destroy(&img->gameObject());
    return true;
  }
  const float t = journeyLength_ > 0.0f
                      ? std::clamp(static_cast<float>(time().time - startTime_) * moveSpeed / journeyLength_, 0.0f, 1.0f)
                      : 1.0f;
  reachedEnd_ = t >= 1.0f;
  const std::size_t n = imagesToMove.size();
  const float step = n > 1 ? std::clamp(stagger, 0.0f, 0.9f / static_cast<float>(n - 1)) : 0.0f;
  const float span = 1.0f - step * static_cast<float>(n - 1);
  std::size_t landed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sr::RectTransform* img = imagesToMove[i].Get();
    if (!img) continue;
    // Image i leaves after the images behind it in the list; image 0 leaves last and lands at t = 1.
    const float own = std::clamp((t - step * static_cast<float>(n - 1 - i)) / span, 0.0f, 1.0f);
    const glm::vec3 way = to - initialPositions[i];
    glm::vec3 at = initialPositions[i] + own * way;
    const float length = glm::length(glm::vec2(way));
    if (arcHeight != 0.0f && length > 0.0f)
      at += glm::vec3(-way.y / length, way.x / length, 0.0f) * (arcHeight * 4.0f * own * (1.0f - own));
    SetWorldPosition(*img, at, screen);
    if (step > 0.0f && i > 0 && own >= 1.0f) {
      img->gameObject().SetActive(false);  // landed in the wallet
      ++landed;
    }
  }
  if (landed > landed_ && landed < n) {
    landed_ = landed;
    if (Cash_Manager* cash = Cash_Manager::instance) {
      const long long gain = static_cast<long long>(PP::PlayerCash()) - shownAtStart_;
      cash->ShowAmount(static_cast<int>(shownAtStart_ + gain * static_cast<long long>(landed) / static_cast<long long>(n)));
    }
    sr::TweenAnimation::Restart(target->gameObject(), LandedTween);
  }
  return false;
}

}  // namespace game
