// Bullet_Pooler: filling, tinting, the round-robin search and growth.
// Only the bullets of the first fill are tinted; bullets added by growth keep the template's colour.
#include "game/combat/bullet_pooler.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/combat/bullet.h"
#include "game/core/pp.h"

namespace game {

void Bullet_Pooler::Awake() { instance = this; }

void Bullet_Pooler::OnDestroy() {
  // The check matters when a newer pooler has already claimed the pointer in its Awake: the old
  // one's destruction must not clear it.
  if (instance == this) instance = nullptr;
}

void Bullet_Pooler::Start() {
  if (bulletPrefab.empty() || !runtime().HasPrefab(bulletPrefab)) {
    sr::Log::Error("Bullet_Pooler: bullet template '{}' is not registered; no bullets", bulletPrefab);
    return;
  }
  // GetBullet reads this before growing, so a missing template leaves the pool empty and every
  // request returns null.
  templateReady_ = true;
  if (ColorDataSheet && !ColorDataSheet->WebColors.empty()) {
    // ColorFor clamps a skin beyond the sheet to its last colour, with one error line.
    const glm::vec4 c = ColorDataSheet->ColorFor(PP::CurrentSpider());
    tint_ = glm::vec4(c.r, c.g, c.b, 1.0f);
    hasTint_ = true;
  }
  // Room for the first fill plus one growth step, 100 + 10 = 110 with the defaults, so the first
  // growth moves neither vector. Negative settings count as zero, since a negative sum would
  // become a huge size in the cast.
  bullets.reserve(static_cast<std::size_t>(std::max(PoolSize, 0) + std::max(NewBulletCount, 0)));
  behaviours_.reserve(bullets.capacity());
  AddBullets(PoolSize, hasTint_);
}

void Bullet_Pooler::AddBullets(int count, bool tinted) {
  for (int i = 0; i < count; ++i) {
    sr::GameObject& clone = runtime().Instantiate(bulletPrefab, &transform());
    if (tinted) {
      if (auto* mesh = clone.GetComponentInChildren<sr::MeshRenderer>()) {
        sr::Material& m = mesh->material();
        m.color = tint_;
        // A material with all-zero emission keeps it, so the tint does not make it glow.
        if (m.emission != glm::vec4(0.0f)) m.emission = glm::vec4(glm::vec3(tint_), m.emission.a);
      }
      if (auto* trail = clone.GetComponentInChildren<sr::TrailRenderer>())
        trail->color = glm::vec4(glm::vec3(tint_), trail->color.a);
    }
    clone.SetActive(false);
    // Both vectors grow together: index k must name the same bullet in each, as GetBullet relies
    // on it.
    bullets.emplace_back(clone);
    behaviours_.emplace_back(clone.GetComponent<Bullet>());
  }
}

int Bullet_Pooler::FindIdle() {
  const int n = static_cast<int>(bullets.size());
  if (n == 0) return -1;
  if (currentIndex >= n || currentIndex < 0) currentIndex = 0;
  for (int i = 0; i < n; ++i) {
    // With 5 bullets and currentIndex 3 the search looks at 3, 4, 0, 1, 2; finding 4 idle sets
    // currentIndex back to 0.
    const int k = (currentIndex + i) % n;
    sr::GameObject* b = bullets[static_cast<std::size_t>(k)].Get();
    if (b && !b->activeInHierarchy()) {
      currentIndex = (k + 1) % n;
      return k;
    }
  }
  return -1;
}

// The bullet returned is still inactive and so still counts as idle; the caller has to activate it
// before the search comes round again.
sr::GameObject* Bullet_Pooler::GetBullet(Bullet*& bullet) {
  bullet = nullptr;
  int k = FindIdle();
  if (k < 0) {
    if (NewBulletCount < 1 || !templateReady_) return nullptr;
    AddBullets(NewBulletCount, false);
    k = FindIdle();
    if (k < 0) return nullptr;
  }
  bullet = behaviours_[static_cast<std::size_t>(k)].Get();
  return bullets[static_cast<std::size_t>(k)].Get();
}

sr::GameObject* Bullet_Pooler::GetBullet() {
  Bullet* unused = nullptr;
  return GetBullet(unused);
}

}  // namespace game
