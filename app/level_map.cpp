// `squadrun level-map --level N --out F.png [--file LEVEL.json] [--scale PX]`: draws one level from
// above with the game's own renderer, so a designer sees the whole level without playing it. The
// game scene is built for that level (as the player meets it: the stored level number decides the
// template and the tables), the screens are hidden, and an orthographic camera looks straight down.
// A long road is cut into strips of equal length laid side by side, start on the left, each strip
// running up the picture the way the squad runs and repeating a few units of its neighbours; health and gate values are the game's own labels.
// Guarantees: progress lives in memory (a player's save is never touched); a bad option or a level
// file that cannot be read gives one clear line and exit code 1 or 2, never a picture of something else.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "app/commands.h"
#include "app/game_session.h"
#include "content/game_scene.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "game/core/level_manager.h"
#include "game/core/pp.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/sdl_window.h"

namespace sr::app {

namespace {

constexpr float kStripLength = 64.0f;  // world units of road per strip
constexpr int kGapPx = 6;              // dark seam between strips
constexpr float kMargin = 3.0f;        // world units of ground around what the level holds
constexpr float kMaxHalfWidth = 30.0f;
constexpr float kOverlap = 4.0f;       // each strip repeats this much of its neighbours' road, so an
                                       // object on a seam is seen whole in one of them
constexpr float kLabelScale = 1.5f;

struct MapBounds {
  float minX = 0.0f, maxX = 0.0f;
  float nearZ = 0.0f;  // the start end (largest z)
  float farZ = 0.0f;   // the finish end (smallest z)
};

// What the level holds, in level space: the road, the path, the finish, the spikes and every object.
MapBounds BoundsOf(const content::LevelFile& level) {
  MapBounds b;
  b.minX = -0.5f * level.roadWidth;
  b.maxX = 0.5f * level.roadWidth;
  b.nearZ = 0.0f;
  b.farZ = -level.roadLength;
  auto take = [&b](glm::vec3 p) {
    b.minX = std::min(b.minX, p.x);
    b.maxX = std::max(b.maxX, p.x);
    b.nearZ = std::max(b.nearZ, p.z);
    b.farZ = std::min(b.farZ, p.z);
  };
  for (glm::vec3 w : level.waypoints) take(w);
  take(level.finish.position);
  for (const auto& s : level.spikes) take(s.position);
  for (const auto& o : level.objects) take(o.position);
  b.minX = std::max(b.minX - kMargin, -kMaxHalfWidth);
  b.maxX = std::min(b.maxX + kMargin, kMaxHalfWidth);
  b.nearZ += kMargin;
  b.farZ -= kMargin;
  return b;
}

const content::LevelFile* FindLevel(const content::ContentLibrary& lib, const std::string& name) {
  for (const auto& f : lib.levels.files)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace

int RunLevelMap(const GlobalOptions& global, const LevelMapOptions& options) {
  if (options.level < 1 || options.level > 100000) {
    std::fprintf(stderr, "squadrun: --level wants a level number from 1 (got %d)\n", options.level);
    return 2;
  }
  try {
    GameSession session(global, /*throwaway=*/true);
    if (!options.file.empty() && !session.PlayOnly(options.file)) return 1;
    const auto& order = session.library().LevelTemplates();
    if (order.empty()) {
      std::fprintf(stderr, "squadrun: there are no level templates to draw\n");
      return 1;
    }
    // The player's level number N is stored as N - 1; past the last template the game repeats.
    const int stored = options.level - 1;
    const int count = static_cast<int>(order.size());
    const int repeating = stored >= count ? 1 : 0;
    const int index = std::clamp(game::Level_Manager::TemplateIndex(stored, repeating, count), 0, count - 1);
    const content::LevelFile* level = FindLevel(session.library(), order[static_cast<std::size_t>(index)]);
    if (level == nullptr) {
      std::fprintf(stderr, "squadrun: template %s has no level file\n", order[static_cast<std::size_t>(index)].c_str());
      return 1;
    }
    session.store().SetInt(game::PP::CurrentLevelNumber_Key, stored);
    session.store().SetInt(game::PP::IsGameRepeating_Key, repeating);

    const MapBounds bounds = BoundsOf(*level);
    const float length = bounds.nearZ - bounds.farZ;
    const int strips = std::max(1, static_cast<int>(std::ceil(length / kStripLength)));
    const float stripLength = length / static_cast<float>(strips);
    const float width = bounds.maxX - bounds.minX;
    WindowOptions wo;
    wo.width = std::max(64, static_cast<int>(std::lround(width * static_cast<float>(options.scale))));
    const float shownLength = stripLength + (strips > 1 ? 2.0f * kOverlap : 0.0f);
    wo.height = std::max(64, static_cast<int>(std::lround(shownLength * static_cast<float>(options.scale))));
    wo.hidden = true;
    wo.vsync = false;
    SdlWindow window(wo);
    gl::Renderer renderer(window.desktopGl());
    renderer.settings.fogStart = 1e5f;  // a map shows the far end as clearly as the near one
    renderer.settings.fogEnd = 2e5f;

    session.Begin(content::kGameScene);
    Runtime& runtime = session.runtime();
    for (int i = 0; i < 30; ++i) runtime.Step(kFrameStep);  // loaded, awake, labels laid out
    // The map shows the level, not the screens over it.
    // The labels are drawn half as large again: seen from this high they must still read.
    for (const auto& o : runtime.objects()) {
      const Canvas* c = o->GetComponent<Canvas>();
      if (c == nullptr) continue;
      if (c->isScreenSpace())
        o->SetActive(false);
      else
        o->transform().SetLocalScale(o->transform().localScale * kLabelScale);
    }

    const glm::ivec2 px = window.drawableSize();
    gl::CapturedImage map;
    map.width = strips * px.x + (strips - 1) * kGapPx;
    map.height = px.y;
    map.rgba.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height) * 4, 40);
    for (std::size_t i = 3; i < map.rgba.size(); i += 4) map.rgba[i] = 255;
    for (int s = 0; s < strips; ++s) {
      gl::ViewPose pose;
      pose.orthoHeight = shownLength;
      // Straight down, the squad's way (-Z) up the picture: the same handedness as the runner's view.
      pose.rotation = gl::LookRotation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
      pose.position = {0.5f * (bounds.minX + bounds.maxX), 120.0f,
                       bounds.nearZ - (static_cast<float>(s) + 0.5f) * stripLength};
      renderer.fixedView = pose;
      for (int f = 0; f < 2; ++f) {
        renderer.Render(runtime, px, kFrameStep);
        if (f == 0) window.Swap();
      }
      const gl::CapturedImage strip = gl::CaptureFramebuffer(px);
      window.Swap();
      const int x0 = s * (px.x + kGapPx);
      for (int y = 0; y < strip.height; ++y)
        std::copy_n(strip.At(0, y), static_cast<std::size_t>(strip.width) * 4,
                    &map.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) +
                               static_cast<std::size_t>(x0)) * 4]);
    }
    if (!gl::WritePng(options.out, map)) {
      std::fprintf(stderr, "squadrun: cannot write %s\n", options.out.c_str());
      return 1;
    }
    std::printf("level-map: %s: level %d (template %d, %s), %.0f units in %d strip%s, %dx%d\n", options.out.c_str(),
                options.level, index, level->name.c_str(), length, strips, strips == 1 ? "" : "s", map.width,
                map.height);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "squadrun: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sr::app
