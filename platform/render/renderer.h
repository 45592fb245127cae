// Renderer: draws a Runtime's scene with OpenGL ES 3.0 into the current framebuffer.
// It reads MeshRenderer, Camera/VirtualCamera (through CameraRig), Light, TrailRenderer,
// ParticleEffect, Haptics' camera shake and the widget draw list, and never changes game state.
// Batching: meshes are drawn instanced, one draw per (mesh, texture, lit, transparent) group with
// colour, tiling, offset and emission per instance; soft shadow blobs, particles, all trails, all
// world-space labels and all screen UI are a few draws more. Meshes under a ModelView's stage go to
// groups of that view instead, drawn after the UI into the view's rect with its own camera and a
// light from over its shoulder. Instances wholly outside the main view's frustum are left out
// before upload, round meshes take the coarsest level of detail whose outline stays within a third
// of a pixel, opaque closed meshes skip their back faces (opaque plain spheres and cylinders are not
// even sent the half turned away from the eye), and meshes drawn without a texture share the vertices
// that only their UVs told apart: the picture is the same. A software rasteriser gets a big frame in
// two parts, so its threads draw the first while the rest is submitted. Storage is
// reused: once warm a frame allocates nothing; stream buffers are orphaned before each write, so no
// write waits on or duplicates a buffer still being drawn from. Needs a current GL context for its
// whole life.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_draw_list.h"
#include "platform/render/camera_rig.h"
#include "platform/render/font_atlas.h"
#include "platform/render/render_assets.h"
#include "platform/render/gl_handle.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/shader_program.h"
#include "platform/render/ui_batcher.h"

namespace sr {
class Runtime;
class Registry;
class Component;
class TrailRenderer;
class ParticleEffect;
class ModelView;
class GameObject;
}

namespace sr::gl {

struct RenderStats {
  int drawCalls = 0;
  int meshGroups = 0;
  int meshInstances = 0;
  int shadowBlobs = 0;
  int particles = 0;
  int trailSegments = 0;
  int uiQuads = 0;
  int splits = 0;              // parts handed to a software rasteriser before the frame's end
  int culled = 0;              // instances left out: wholly outside the main view
  int modelViews = 0;          // views drawn this frame
  int viewMeshInstances = 0;   // meshes drawn inside them (also counted in meshInstances)
  // What the GL draws were asked to process: triangles sent and vertices shaded (per instance),
  // meshes and UI alike; the driver's cost on the submitting thread grows with these.
  long long triangles = 0;
  long long vertices = 0;
  // Wall-clock cost of this frame on the CPU, for benchmarks and overlays only: building the
  // batches from the scene, then the GL calls (with a software rasteriser these include its
  // vertex processing).
  double buildMs = 0.0;
  double submitMs = 0.0;
};

struct RenderSettings {
  float fogStart = 45.0f;
  float fogEnd = 120.0f;
  float groundHeight = 0.0f;  // where shadow blobs lie
};

class Renderer {
 public:
  // desktopGl: the context is desktop GL 3.3 core (fallback), not GLES. Throws on shader errors or
  // when the font cannot be loaded (the trails' program is compiled by the first frame with a trail,
  // and a fault in it throws from that Render).
  explicit Renderer(bool desktopGl = false, const std::string& fontPath = FontAtlas::kDefaultFont);
  // From assets made beforehand (RenderAssets::Make needs no context, so it can run while the window
  // opens).
  Renderer(bool desktopGl, RenderAssets assets);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  RenderSettings settings;
  // Round meshes use the coarsest level of detail whose outline strays at most this many pixels
  // from the true shape where the mesh comes nearest the camera (0: always full detail). At a third
  // of a pixel an insect's small eyes, half sunk in its head, still meet it in a round line.
  float detailTolerancePixels = 0.35f;
  // Opaque untextured spheres and cylinders in the main view are drawn as the half turned towards the
  // eye (in the mesh's own space, so squashed and mirrored ones too): the half that cannot show is
  // never sent. The picture is that of the whole mesh; false sends every mesh whole.
  bool facingHalves = true;
  // A software rasteriser (llvmpipe, softpipe) bins a whole frame on this thread before its own
  // threads draw a pixel of it. When the last frame sent at least this many triangles, the first half
  // (by the last frame's count) is handed over on its own, so it is drawn while the rest is submitted:
  // the same picture, sooner. 0: never split. A GPU always gets the frame whole.
  long long splitMinTriangles = 20000;
  bool softwareRasteriser() const { return softwareRasteriser_; }
  // When set, every frame is seen from this pose instead of the scene's camera rigs (level maps).
  std::optional<ViewPose> fixedView;

  // Draws one frame at this drawable size; realDt drives camera blends and damping.
  void Render(Runtime& runtime, glm::ivec2 drawablePx, float realDt);

  const RenderStats& stats() const { return stats_; }
  const ViewPose& view() const { return view_; }
  const CameraRig& cameraRig() const { return rig_; }
  const FontAtlas& font() const { return font_; }
  // Where a world point lands on the last frame's screen (pixels, origin bottom-left), or nothing
  // when it is behind the camera.
  std::optional<glm::vec2> WorldToScreen(glm::vec3 world) const;

 private:
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 uvTransform;  // tiling, offset
    glm::vec4 emission;
  };
  struct GroupKey {
    MeshKind mesh;
    MeshDetail detail;  // a round mesh a few (dozen) pixels across: drawn with fewer segments
    int texture;
    bool lit;
    bool transparent;
    int view;  // index into views_, or -1 for the main view
    bool mirrored = false;  // culled back faces, with a mirroring transform: the winding turns over
    bool half = false;      // a sphere or cylinder drawn as its half towards the eye (see facingHalves)
    bool operator==(const GroupKey&) const = default;
  };
  struct Group {
    GroupKey key;
    std::vector<Instance> instances;
    std::size_t first = 0;  // in the staging buffer
    // This frame: the nearest instance centre's depth in the view, and the highest centre.
    float nearest = 0.0f;
    float top = 0.0f;
  };
  struct GpuMesh {
    VertexArray vao;
    Buffer vbo, ibo;
    GLsizei indexCount = 0;
    GLsizei vertexCount = 0;
  };
  struct ViewPass {
    const ModelView* view = nullptr;
    const Transform* stage = nullptr;
    bool visible = false;
    glm::ivec4 viewport{0};  // x, y, width, height in pixels, origin bottom-left
    glm::mat4 viewProj{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 lightDir{0.0f, -1.0f, 0.0f};
  };
  struct RibbonVertex {
    glm::vec3 position;
    glm::vec4 color;
  };

  struct SceneLight {
    glm::vec3 direction;
    glm::vec3 color;
    glm::vec3 ambient;
  };

  // The frame's phases, in the order Render runs them.
  glm::vec4 PlaceCamera(Runtime& runtime, float realDt);  // the view, its matrices; returns the sky
  void StageInstances();                                  // every group's instances into one list, ordered
  void ClearFrame(glm::vec4 sky);                         // uploads the instances, clears the target
  SceneLight SetUpLighting(Runtime& runtime, glm::vec4 sky);
  void DrawPasses(const SceneLight& light);               // opaque, transparent, ribbons, UI, views

  static std::size_t MeshProgram(bool lit, bool textured) { return (lit ? 2u : 0u) + (textured ? 1u : 0u); }
  int TextureSlot(const std::string& name);
  // Back faces are left out: a closed mesh, drawn opaque, whose texture has no holes (its back faces
  // can never show).
  bool CullsBackFaces(const GroupKey& key) const;
  Group& GroupFor(const GroupKey& key);
  // The mesh a group draws: without a texture, the one whose UV seams are welded (fewer vertices,
  // the same picture).
  const GpuMesh& MeshOf(const GroupKey& key) const;
  // False when nothing was added: squashed flat, or (in the main view) wholly out of sight.
  bool AddInstance(GroupKey key, const glm::mat4& model, glm::vec4 color, glm::vec4 uv, glm::vec4 emission);
  bool InFrustum(const glm::mat4& model) const;  // may any of this unit-cube mesh show?
  // The model turned about the mesh's centre so that its half (see BuildHemisphere, BuildHalfCylinder)
  // faces the eye in the mesh's own space; false (and the model unchanged) when the eye is inside it.
  bool TurnToEye(MeshKind kind, glm::mat4& model, const glm::mat3& m3, float det) const;
  MeshDetail DetailOf(MeshKind kind, const glm::mat4& model) const;  // in the main view
  void CollectViews(Runtime& runtime);
  // -1: the main view; an index into views_; kHidden: under the stage of a view not drawn this frame.
  int ViewOf(const GameObject& go) const;
  // What the renderer draws of a component, found once per component (a cast per component per
  // frame was a fifth of collecting the scene) and kept by handle slot, checked by its generation.
  enum class Drawn : std::uint8_t { Unknown, Nothing, Mesh, Trail, Particles };
  Drawn DrawnOf(const Component& c);
  void CollectScene(Runtime& runtime);
  void CollectTrail(const TrailRenderer& trail);
  void CollectParticles(const ParticleEffect& effect);
  void CollectUi(Runtime& runtime, glm::ivec2 drawablePx);
  void DrawGroups(bool transparent, int view);
  void DrawViews(glm::vec3 lightColor, glm::vec3 ambient);
  void DrawRibbons();
  void DrawUi(const glm::mat4& worldViewProj, const glm::mat4& screenViewProj);
  void Draw(GLenum mode, GLsizei count, GLenum indexType, GLsizei instances, GLsizei vertices);

  bool desktopGl_;
  FontAtlas font_;
  // The mesh programs by MeshProgram(lit, textured); then trails (made when first drawn) and widgets.
  std::array<ShaderProgram, 4> meshPrograms_;
  ShaderProgram ribbonProgram_, ui_;
  std::vector<GpuMesh> meshes_;  // textured, untextured, then untextured halves; each by detail, then kind
  // Where each (textured 0 / untextured 1 / untextured half 2, detail, kind) is in meshes_.
  std::array<std::array<std::array<std::uint16_t, kMeshKindCount>, kMeshDetailCount>, 3> meshIndex_{};
  std::vector<Texture> textures_;  // slot 0 is plain white
  std::vector<bool> textureOpaque_;  // per slot: every texel fully opaque
  std::unordered_map<std::string, int> textureSlots_;
  int shadowSlot_ = 0;
  Texture atlas_;
  Buffer instanceBuffer_, ribbonBuffer_, uiBuffer_, uiIndexBuffer_;
  VertexArray ribbonVao_, uiVao_;
  std::size_t instanceCapacity_ = 0, ribbonCapacity_ = 0, uiCapacity_ = 0, uiIndexQuads_ = 0;

  CameraRig rig_;
  ViewPose view_;
  glm::mat4 viewProj_{1.0f};
  std::array<glm::vec4, 6> frustum_{};
  glm::vec3 camRight_{1, 0, 0}, camUp_{0, 1, 0}, camForward_{0, 0, 1};
  glm::ivec2 screen_{1, 1};
  float pixelsPerUnitAtDepth1_ = 1.0f;
  double timeSeconds_ = 0.0;  // real seconds drawn; double, so the caret still blinks after days

  static constexpr int kHidden = -2;
  std::vector<ViewPass> views_;
  std::vector<Group> groups_;
  // The main view's groups by key (see GroupFor): index + 1, or 0 while there is none. Groups are
  // never removed, so an entry stays right.
  std::vector<std::uint32_t> groupTable_;
  // Indices into groups_ in drawing order: opaque groups nearest first, ground planes after them,
  // highest first, so the depth test spares shading what is already covered; transparent groups
  // keep the order they were made in.
  std::vector<std::size_t> drawOrder_;
  std::vector<Instance> staging_;
  struct DrawnEntry {
    std::uint32_t generation = 0;
    Drawn drawn = Drawn::Unknown;
  };
  std::vector<DrawnEntry> drawn_;  // by handle slot
  const Registry* drawnRegistry_ = nullptr;  // whose handle slots drawn_ describes
  std::vector<RibbonVertex> ribbon_;
  UiDrawList drawList_;
  UiBatcher uiBatcher_;
  std::vector<std::pair<float, std::size_t>> worldItems_;  // (distance, draw list index)
  int worldUiBatches_ = 0;
  RenderStats stats_;
  bool softwareRasteriser_ = false;
  long long splitTriangles_ = 0;  // this frame's hand-over point (see splitMinTriangles); 0: none
};

}  // namespace sr::gl
