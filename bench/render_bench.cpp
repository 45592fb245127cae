// The renderer at 540x960 in an offscreen window (SDL_VIDEODRIVER=offscreen is set here unless the
// caller chose a driver). BM_FrameToPixels and BM_BuildAndSubmitFrame draw the densest level the game
// has (bench/levels/level_dense.json in the real game scene, the bot playing, top fire rate and range),
// the same fixed sequence of frames from the start of the run in every process, so two builds compare
// frame for frame. BM_BusyScene* draw a synthetic scene instead: 300 bullets with trails, 40 world
// labels and 20 insects, plus road, HUD text and shadows. BuildAndSubmit times the CPU side of
// Renderer::Render (collecting the scene, filling and uploading buffers, issuing draws); FrameToPixels
// adds glFinish, so it includes the (here software) rasteriser. Counters report draw calls, what was
// drawn and what the GL was asked to process (per-frame averages); FrameToPixels also reports the CPU
// time all threads spent on a frame. The game's own Step is outside the timed region.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "content/ui/ui_names.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/storage/key_value_store.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/render/renderer.h"
#include "platform/sdl_window.h"

namespace {

using namespace sr;

class Flyer : public Component {
 public:
  float speed = 25.0f;
  float startZ = 0.0f;
  void Update() override {
    glm::vec3 p = transform().localPosition;
    p.z += speed * time().deltaTime;
    const bool wrap = p.z > startZ + 30.0f;
    if (wrap) p.z = startZ;
    transform().SetLocalPosition(p);
    if (wrap) {
      if (auto* t = GetComponent<TrailRenderer>()) t->Clear();
    }
  }
};

MeshRenderer& Part(Runtime& rt, Transform* parent, MeshKind mesh, glm::vec3 pos, glm::vec3 scale, const MaterialPtr& m,
                   bool shadow = false) {
  GameObject& go = rt.CreateGameObject("Part", parent);
  go.transform().SetLocalPosition(pos);
  go.transform().SetLocalScale(scale);
  auto& mr = go.AddComponent<MeshRenderer>();
  mr.mesh = mesh;
  mr.SetSharedMaterial(m);
  mr.castShadow = shadow;
  return mr;
}

struct BusyScene {
  Runtime rt{1};
  BusyScene() {
    rt.BeginBatch();
    GameObject& cam = rt.CreateGameObject("Camera");
    cam.AddComponent<Camera>();
    GameObject& focus = rt.CreateGameObject("Focus");
    auto& rig = rt.CreateGameObject("Rig").AddComponent<VirtualCamera>();
    rig.follow = &focus.transform();
    rig.lookAt = &focus.transform();
    rig.offset = {0.0f, 8.5f, -8.0f};
    rig.lookAtOffset = {0.0f, 0.0f, 7.0f};
    rt.CreateGameObject("Sun").AddComponent<Light>();
    auto& road = Part(rt, nullptr, MeshKind::Plane, {0, 0, 40}, {9, 1, 120}, MakeMaterial(glm::vec4(1), "road"));
    road.material().tiling = {1, 30};
    Part(rt, nullptr, MeshKind::Plane, {0, -0.02f, 40}, {120, 1, 140}, MakeMaterial({0.5f, 0.85f, 0.35f, 1}));

    const auto bullet = MakeMaterial({1.0f, 0.85f, 0.3f, 1.0f});
    for (int i = 0; i < 300; ++i) {
      const float x = -4.0f + 8.0f * static_cast<float>(i % 20) / 19.0f;
      const float z = static_cast<float>(i / 20) * 2.0f;
      auto& mr = Part(rt, nullptr, MeshKind::Sphere, {x, 0.6f, z}, glm::vec3(0.2f), bullet);
      auto& f = mr.gameObject().AddComponent<Flyer>();
      f.startZ = 0.0f;
      auto& t = mr.gameObject().AddComponent<TrailRenderer>();
      t.time = 0.2f;
      t.width = 0.2f;
    }
    const auto shell = MakeMaterial({0.9f, 0.3f, 0.35f, 1.0f});
    const auto dark = MakeMaterial({0.15f, 0.12f, 0.2f, 1.0f});
    for (int i = 0; i < 20; ++i) {
      GameObject& insect = rt.CreateGameObject("Insect");
      insect.transform().SetLocalPosition({-3.5f + static_cast<float>(i % 5) * 1.75f, 0.0f, 12.0f + static_cast<float>(i / 5) * 3.0f});
      Transform* r = &insect.transform();
      Part(rt, r, MeshKind::Sphere, {0, 0.45f, -0.5f}, {0.75f, 0.6f, 0.9f}, shell, true);
      Part(rt, r, MeshKind::Sphere, {0, 0.4f, 0}, {0.5f, 0.42f, 0.55f}, shell);
      Part(rt, r, MeshKind::Sphere, {0, 0.45f, 0.45f}, {0.48f, 0.42f, 0.45f}, shell);
      for (int l = 0; l < 6; ++l)
        Part(rt, r, MeshKind::Cylinder, {(l % 2 ? -0.45f : 0.45f), 0.25f, 0.25f - static_cast<float>(l / 2) * 0.25f},
             {0.06f, 0.55f, 0.06f}, dark);
      for (int e = 0; e < 2; ++e) Part(rt, r, MeshKind::Sphere, {e ? -0.13f : 0.13f, 0.6f, 0.62f}, glm::vec3(0.14f), dark);
    }
    for (int i = 0; i < 40; ++i) {
      GameObject& label = rt.CreateGameObject("Label");
      label.transform().SetLocalPosition({-4.0f + static_cast<float>(i % 8) * 1.15f, 2.0f, 8.0f + static_cast<float>(i / 8) * 4.0f});
      auto& c = label.AddComponent<Canvas>();
      c.renderMode = CanvasRenderMode::WorldSpace;
      c.worldSize = {200, 100};
      c.worldUnitsPerUnit = 0.01f;
      GameObject& t = rt.CreateGameObject("Text", &label.transform());
      t.AddComponent<RectTransform>().StretchToParent();
      auto& text = t.AddComponent<Text>();
      text.text = std::to_string(100 + i * 7);
      text.fontSize = 80.0f;
      text.color = glm::vec4(1.0f);
      text.outlineWidth = 8.0f;
    }
    GameObject& hud = rt.CreateGameObject("HUD");
    hud.AddComponent<Canvas>();
    GameObject& score = rt.CreateGameObject("Score", &hud.transform());
    score.AddComponent<RectTransform>().StretchToParent();
    auto& s = score.AddComponent<Text>();
    s.text = "LEVEL 12   1250";
    s.alignment = TextAlignment::UpperCenter;
    s.fontSize = 90.0f;
    rt.EndBatch();
    for (int i = 0; i < 30; ++i) rt.Step(1.0f / 60.0f);  // trails fill up
  }
};

// The densest level in the real game scene, played by the bot from Play. Advance() steps one frame;
// when the run ends (or after a minute) the level starts again, so the frames repeat in the same order.
struct DenseScene {
  MemoryKeyValueStore store;
  content::ContentLibrary library = content::ContentLibrary::Load();
  Runtime rt{7};
  std::unique_ptr<content::AutoplayBot> bot;
  int frame = 0;
  bool ok = false;
  DenseScene() {
    Log::SetConsoleEnabled(false);
    game::PP::SetStore(&store);
    const content::LevelFile level = content::ReadLevelFile(std::string(SQUADRUN_BENCH_DIR) + "/levels/level_dense.json");
    if (level.fallback) return;
    library.PlayOnly(level);
    content::RegisterScenes(rt, library);
    Restart();
    ok = true;
  }
  ~DenseScene() { game::PP::SetStore(nullptr); }
  void Restart() {
    // The fifth level (walls stand from there), the top fire-rate and range rows: the most on screen.
    store.SetInt(game::PP::CurrentLevelNumber_Key, 4);
    store.SetInt(game::PP::CurrentFirerateLevel_Key, 60);
    store.SetInt(game::PP::CurrentRangeLevel_Key, 60);
    rt.LoadScene(content::kGameScene);
    bot = std::make_unique<content::AutoplayBot>(rt, 7);
    bot->buyUpgrades = false;
    rt.Step(1.0f / 60.0f);
    rt.Step(1.0f / 60.0f);
    InputScript::Of(rt).Click(rt.time().unscaledTime, content::ui_names::Play);
    frame = 0;
  }
  void Advance() {
    const game::Game_Controller* gc = game::Game_Controller::Instance;
    const bool ended = frame > 30 && gc && gc->gameState != game::GameState::MissionStart &&
                       gc->gameState != game::GameState::WallSmashing;
    if (ended || frame > 60 * 60) Restart();
    bot->Tick();
    rt.Step(1.0f / 60.0f);
    ++frame;
  }
};

struct Fixture {
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<gl::Renderer> renderer;
  std::unique_ptr<BusyScene> busy;
  std::unique_ptr<DenseScene> dense;
  Fixture() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    window = std::make_unique<SdlWindow>(o);
    renderer = std::make_unique<gl::Renderer>(window->desktopGl());
  }
  BusyScene& Busy() {
    if (!busy) busy = std::make_unique<BusyScene>();
    return *busy;
  }
  DenseScene& Dense() {
    if (!dense) dense = std::make_unique<DenseScene>();
    return *dense;
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// Per-frame averages of the renderer's own figures over the timed frames: what was drawn, what the
// GL was asked to process, and the CPU split (building the batches from the scene, then the GL calls).
struct Averages {
  double drawCalls = 0, meshInstances = 0, shadowBlobs = 0, trailSegments = 0, uiQuads = 0;
  double triangles = 0, vertices = 0, build = 0, submit = 0;
  int n = 0;
  void Add(const gl::RenderStats& s) {
    drawCalls += s.drawCalls;
    meshInstances += s.meshInstances;
    shadowBlobs += s.shadowBlobs;
    trailSegments += s.trailSegments;
    uiQuads += s.uiQuads;
    triangles += static_cast<double>(s.triangles);
    vertices += static_cast<double>(s.vertices);
    build += s.buildMs;
    submit += s.submitMs;
    ++n;
  }
  void Report(benchmark::State& state, bool split) const {
    if (!n) return;
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["mesh_instances"] = meshInstances / n;
    state.counters["shadow_blobs"] = shadowBlobs / n;
    state.counters["trail_segments"] = trailSegments / n;
    state.counters["ui_quads"] = uiQuads / n;
    state.counters["triangles"] = triangles / n;
    state.counters["vertices"] = vertices / n;
    if (!split) return;
    state.counters["build_ms"] = build / n;
    state.counters["gl_calls_ms"] = submit / n;
  }
};

// CPU time of every thread of the process (the driver's rasteriser threads too), in milliseconds:
// the work a frame costs, which a busy machine does not inflate the way it does wall time.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One frame's CPU side: the previous frame's rasterising is finished first, outside the timing.
template <class Advance>
void BuildAndSubmit(benchmark::State& state, Runtime& rt, Advance advance) {
  Fixture& f = Shared();
  Averages avg;
  for (auto _ : state) {
    state.PauseTiming();
    advance();
    glFinish();
    state.ResumeTiming();
    f.renderer->Render(rt, f.window->drawableSize(), 1.0f / 60.0f);
    avg.Add(f.renderer->stats());
  }
  avg.Report(state, true);
}

// One frame from the scene to finished pixels.
template <class Advance>
void FrameToPixels(benchmark::State& state, Runtime& rt, Advance advance) {
  Fixture& f = Shared();
  Averages avg;
  double allThreadsMs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    advance();
    const double cpu0 = ProcessCpuMs();
    state.ResumeTiming();
    f.renderer->Render(rt, f.window->drawableSize(), 1.0f / 60.0f);
    glFinish();
    allThreadsMs += ProcessCpuMs() - cpu0;
    avg.Add(f.renderer->stats());
  }
  avg.Report(state, false);
  if (avg.n) state.counters["cpu_all_threads_ms"] = allThreadsMs / avg.n;
}

void BM_BuildAndSubmitFrame(benchmark::State& state) {
  DenseScene& d = Shared().Dense();
  if (!d.ok) return state.SkipWithError("the dense level cannot be read");
  d.Restart();
  BuildAndSubmit(state, d.rt, [&] { d.Advance(); });
}
// 20 seconds of the run, frame by frame: the same frames in every process.
BENCHMARK(BM_BuildAndSubmitFrame)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_FrameToPixels(benchmark::State& state) {
  DenseScene& d = Shared().Dense();
  if (!d.ok) return state.SkipWithError("the dense level cannot be read");
  d.Restart();
  FrameToPixels(state, d.rt, [&] { d.Advance(); });
}
BENCHMARK(BM_FrameToPixels)->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_BusySceneBuildAndSubmit(benchmark::State& state) {
  BusyScene& b = Shared().Busy();
  BuildAndSubmit(state, b.rt, [&] { b.rt.Step(1.0f / 60.0f); });
}
BENCHMARK(BM_BusySceneBuildAndSubmit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BusySceneFrameToPixels(benchmark::State& state) {
  BusyScene& b = Shared().Busy();
  FrameToPixels(state, b.rt, [&] { b.rt.Step(1.0f / 60.0f); });
}
BENCHMARK(BM_BusySceneFrameToPixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
