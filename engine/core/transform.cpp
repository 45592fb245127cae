// World values are composed from the parent chain on demand and remembered per transform; a write
// marks the subtree below it, and a read recomposes only the marked transforms on its chain.
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace sr {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name == childName) return c;
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::AttachChild(Transform* child) {
  if (children_.capacity() == 0) children_.reserve(4);
  children_.push_back(child);
}

void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::MarkChanged() {
  if (changed_) return;
  changed_ = true;
  // A watched transform is always unmarked when a change reaches it (Watch makes its pose first,
  // and the watcher is told at the first mark), so no change passes a watcher by.
  NotifyWatcher();
  for (Transform* c : children_) c->MarkChanged();
}

void Transform::Watch(TransformWatcher& watcher) {
  (void)World();
  watcher_ = &watcher;
  ++watches_;
}

void Transform::Unwatch() {
  if (watches_ > 0 && --watches_ == 0) watcher_ = nullptr;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  if (BitwiseEqual(p, localPosition_)) return;
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(const glm::quat& r) {
  if (BitwiseEqual(r, localRotation_)) return;
  localRotation_ = r;
  linearChanged_ = true;
  MarkChanged();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  if (BitwiseEqual(s, localScale_)) return;
  localScale_ = s;
  linearChanged_ = true;
  MarkChanged();
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  glm::vec3 wp{}, ws{};
  glm::quat wr{};
  if (keepWorld) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  MarkChanged();  // another chain: the next read makes the pose anew, under a new version
  if (parent_) parent_->AttachChild(this);
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    SetLossyScale(ws);
  }
  gameObject_->runtime().RefreshActivation(*gameObject_);
}

bool Transform::AtRest() const {
  return localPosition_ == glm::vec3(0.0f) && localScale_ == glm::vec3(1.0f) &&
         localRotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

namespace {
// The translation column of up * m, where m's translation column is (p, 1): the same products and
// sums in the same order as the full matrix product makes it, so the two agree bit for bit.
glm::vec4 TranslationUnder(const glm::mat4& up, const glm::vec3& p) {
  return up[0] * p.x + up[1] * p.y + up[2] * p.z + up[3] * 1.0f;
}
}  // namespace

void Transform::Compose(const WorldCache* up, WorldCache& w) const {
  // Holders at rest add nothing: their parent's matrix is the answer.
  if (AtRest()) {
    w.matrix = up ? up->matrix : glm::mat4(1.0f);
  } else {
    // T * R * S composed directly: the rotation's columns scaled, the translation in the last column.
    glm::mat4 m = glm::toMat4(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1.0f);
    w.matrix = up ? up->matrix * m : m;
  }
  w.rotation = up ? up->rotation * localRotation_ : localRotation_;
  w.lossyScale = up ? up->lossyScale * localScale_ : localScale_;
}

void Transform::Verify() const {
  // Checked builds prove the marking: an unmarked pose must be exactly what composing it gives.
  if (parent_ && parent_->changed_) {
    std::fprintf(stderr, "Transform '%s': unmarked under a changed parent\n", gameObject_->name.c_str());
    std::abort();
  }
  WorldCache fresh;
  Compose(parent_ ? &parent_->world_ : nullptr, fresh);
  if (!BitwiseEqual(fresh.matrix, world_.matrix) || !BitwiseEqual(fresh.rotation, world_.rotation) ||
      !BitwiseEqual(fresh.lossyScale, world_.lossyScale)) {
    std::fprintf(stderr, "Transform '%s': remembered world pose is stale\n", gameObject_->name.c_str());
    std::abort();
  }
}

const Transform::WorldCache& Transform::Recompose() const {
  const WorldCache* up = parent_ ? &parent_->World() : nullptr;
  const std::uint64_t upVersion = up ? up->version : 0;
  const bool atRest = AtRest();
  if (world_.version != 0 && !linearChanged_ && composedUnder_ == parent_ && composedUnderVersion_ == upVersion &&
      !composedAtRest_ && !atRest) {
    // Moved only: the turn and scale columns, the world rotation and the lossy scale stand as they
    // were made from the same parent pose and the same local rotation and scale.
    world_.matrix[3] = up ? TranslationUnder(up->matrix, localPosition_) : glm::vec4(localPosition_, 1.0f);
    world_.version = ++versions_;
  } else {
    Compose(up, world_);
    world_.version = ++versions_;
    world_.linearVersion = world_.version;
    composedUnder_ = parent_;
    composedUnderVersion_ = upVersion;
    composedAtRest_ = atRest;
    linearChanged_ = false;
  }
  changed_ = false;
  return world_;
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->World().matrix * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const { return parent_ ? World().rotation : localRotation_; }

void Transform::SetRotation(const glm::quat& world) {
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

glm::vec3 Transform::lossyScale() const { return parent_ ? World().lossyScale : localScale_; }

void Transform::SetLossyScale(const glm::vec3& world) {
  if (!parent_) {
    SetLocalScale(world);
    return;
  }
  const glm::vec3 ps = parent_->lossyScale();
  auto safe = [](float w, float p) { return std::abs(p) > 1e-8f ? w / p : w; };
  SetLocalScale({safe(world.x, ps.x), safe(world.y, ps.y), safe(world.z, ps.z)});
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }
glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation)); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(glm::quat(glm::radians(degrees))); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(World().matrix * glm::vec4(local, 1.0f));
}

const glm::mat4& Transform::worldToLocalMatrix() const {
  const WorldCache& w = World();
  if (inverseVersion_ != w.version) {
    inverse_ = glm::inverse(w.matrix);
    inverseVersion_ = w.version;
  }
  return inverse_;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  const glm::vec3 dir = worldTarget - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  // quatLookAt looks down -Z; our forward is +Z.
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace sr
