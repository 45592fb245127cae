// Renderer. One frame: collect (scene -> instance groups, blobs, particles, ribbons, UI quads),
// upload each stream once, then draw opaque meshes, shadow blobs, transparent meshes and particles,
// trails, world labels (far to near, over the scene), the screen UI and last the model views.
#include "platform/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/haptics/haptics.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_effect.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/model_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/shaders.h"
#include "platform/render/texture_maker.h"

namespace sr::gl {

namespace {

// The order here only sets the upload order, because meshIndex_ is indexed by the value of the
// kind. A kind left out of this list would not get its meshIndex_ entries written by the
// constructor.
constexpr MeshKind kAllMeshes[kMeshKindCount] = {MeshKind::Box,     MeshKind::RoundedBox, MeshKind::Sphere,
                                                 MeshKind::Cylinder, MeshKind::Cone,      MeshKind::Capsule,
                                                 MeshKind::Quad,     MeshKind::Plane};

// Both macros are defined in either case, as 0 or 1, so a shader body has to test their value
// (#if) and not their presence (#ifdef). The defines go in front of the body, so a #version line
// inside it would come too late for GLSL.
std::string WithDefines(const char* body, bool lit, bool textured) {
  return std::string(lit ? "#define LIT 1\n" : "#define LIT 0\n") + (textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n") +
         body;
}

// Quad and Plane are open sheets that can be seen from both sides. Culling their back faces would
// make them vanish from behind, so CullsBackFaces asks here first.
bool Closed(MeshKind kind) { return kind != MeshKind::Quad && kind != MeshKind::Plane; }

// Uploads a texture with its mip chain (made on the CPU: see MipChain). Where the context has
// immutable storage, every level is allocated at once and then written: given level by level, a
// driver may first keep each level on its own and copy them all together at the first draw.
Texture Upload(const std::vector<TextureImage>& chain, bool textureStorage) {
  Texture t = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, t.get());
  // An RGBA8 row is a multiple of four bytes at whatever width, so this alignment fits every level
  // of the chain.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (textureStorage)
    glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(chain.size()), GL_RGBA8, chain.front().width,
                   chain.front().height);
  for (std::size_t level = 0; level < chain.size(); ++level) {
    const TextureImage& img = chain[level];
    if (textureStorage)
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, img.width, img.height, GL_RGBA,
                      GL_UNSIGNED_BYTE, img.rgba.data());
    else
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, img.rgba.data());
  }
  // Without this limit GL expects levels down to 1 x 1 and treats a shorter chain as incomplete. A
  // chain of 7 levels gives a maximum level of 6.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size()) - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Materials tile and offset their UVs beyond 0..1, so the texture has to wrap round instead of
  // smearing its edge texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

// Writes a frame's data into a stream buffer. The previous frame's draws may still read the old
// storage, so it is orphaned first (fresh storage of the same size, which the driver recycles once
// those draws are done) instead of being written under them: writing a buffer still in flight makes
// a driver copy or hold on to it. Capacity only grows, doubling, so sizes stay few.
void Stream(GLenum target, const Buffer& buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(target, buffer.get());
  // With a capacity of 1000 bytes, a request for 1200 gives 2000 and a request for 5000 gives
  // 5000. The first request, from a capacity of 0, gets exactly its own size.
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  // Nothing has been streamed into this buffer yet and there is nothing to stream now, so it stays
  // without storage. The buffer is left bound to the target here as on the other paths.
  if (!capacity) return;
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// An integer hash in which each step can be undone: xor with a shifted copy, and multiplication by
// an odd constant modulo 2^32. Two different inputs therefore give two different outputs, and
// neighbouring inputs end up far apart. Zero maps to zero.
std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}
// Maps a hash input to 0..1 with both ends reachable. Only 24 bits are kept because a float holds
// integers of that size exactly, so the division by 0xFFFFFF cannot round above 1.
float Unit(std::uint32_t h) { return static_cast<float>(Mix(h) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF); }

}  // namespace

// Builds the assets on the spot and waits for them. A caller that wants to overlap that work with
// opening the window makes the RenderAssets itself and uses the other constructor.
Renderer::Renderer(bool desktopGl, const std::string& fontPath) : Renderer(desktopGl, RenderAssets::Make(fontPath)) {}

// Needs a current GL context, since it compiles programs and uploads every mesh and texture. The
// font is moved in before uiBatcher_ is built from it, so font_ must stay declared ahead of
// uiBatcher_: members are initialised in declaration order. Ribbons get only their buffer and
// vertex array here; their program is compiled by DrawRibbons when first needed.
Renderer::Renderer(bool desktopGl, RenderAssets assets)
    : desktopGl_(desktopGl),
      font_(std::move(assets.font)),
      ui_(shaders::kUiVertex, shaders::kUiFragment, desktopGl),
      uiBatcher_(font_) {
  for (bool lit : {false, true})
    for (bool textured : {false, true})
      meshPrograms_[MeshProgram(lit, textured)] =
          ShaderProgram(WithDefines(shaders::kMeshVertex, lit, textured), WithDefines(shaders::kMeshFragment, lit, textured), desktopGl);
  // glGetString can return null, hence the check before searching it. The flag lets Draw flush
  // part of the way through a frame, which pays off only when the CPU does the rasterising.
  const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  softwareRasteriser_ = rendererName && (std::strstr(rendererName, "llvmpipe") || std::strstr(rendererName, "softpipe"));
  instanceBuffer_ = MakeBuffer();
  // The loops below index these arrays without bounds checks, so the sizes are checked before any
  // mesh or texture is uploaded.
  if (assets.meshes.size() != RenderAssets::kMeshCount || assets.texturesOpaque.size() != assets.textures.size())
    throw std::invalid_argument("renderer: the render assets are incomplete (not made by RenderAssets::Make)");
  // Textured meshes first, then the same welded for drawing without a texture (see MeshOf), then the
  // welded halves of the sphere and the cylinder. A level past a kind's coarsest is that same mesh,
  // uploaded once.
  for (std::size_t variant = 0; variant < meshIndex_.size(); ++variant)
  for (int detail = 0; detail < kMeshDetailCount; ++detail)
  for (MeshKind kind : kAllMeshes) {
    std::uint16_t& index = meshIndex_[variant][static_cast<std::size_t>(detail)][static_cast<std::size_t>(kind)];
    // Kinds without a half share the welded mesh of the same level. This relies on variant being
    // the outermost loop: the entries of variant 1 are all written before variant 2 reads them.
    if (variant == 2 && !RenderAssets::HasHalf(kind)) {
      index = meshIndex_[1][static_cast<std::size_t>(detail)][static_cast<std::size_t>(kind)];
      continue;
    }
    // The details are visited from Full upwards, so the entry of the coarsest level is already set
    // when later levels copy it. A box, whose coarsest level is Full, uploads one mesh and points
    // all eight levels at it.
    if (detail > static_cast<int>(CoarsestDetail(kind))) {
      index = meshIndex_[variant][static_cast<std::size_t>(CoarsestDetail(kind))][static_cast<std::size_t>(kind)];
      continue;
    }
    // The number the mesh will have once it is pushed at the end of this pass. Nothing may be
    // added to meshes_ in between.
    index = static_cast<std::uint16_t>(meshes_.size());
    const auto level = static_cast<MeshDetail>(detail);
    const MeshData& data = assets.meshes[variant == 2 ? RenderAssets::HalfIndex(level, kind)
                                                      : RenderAssets::MeshIndex(variant == 0, level, kind)];
    GpuMesh m;
    m.vao = MakeVertexArray();
    m.vbo = MakeBuffer();
    m.ibo = MakeBuffer();
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    m.vertexCount = static_cast<GLsizei>(data.vertices.size());
    // The vertex array must be bound before the index buffer, because the element array binding is
    // part of its state. Each glVertexAttribPointer call likewise records the array buffer that is
    // bound at that moment.
    glBindVertexArray(m.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    // Attributes 3 to 9 advance once per instance: 3 to 6 are the columns of the model matrix, 7
    // the colour, 8 the UV transform and 9 the emission. Their pointers are left unset here
    // because they depend on where a group starts in the shared instance buffer; DrawGroups sets
    // them before each draw.
    for (GLuint a = 3; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    meshes_.push_back(std::move(m));
  }
  // Unbinding keeps a later element buffer binding from changing the vertex array of the last
  // mesh.
  glBindVertexArray(0);

  // Slot 0 is the first name, plain white, which is also what an empty name draws with.
  // Immutable storage: in every GLES 3.0 context; a desktop GL 3.3 context needs the extension.
  const bool textureStorage = !desktopGl || epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
  for (const auto& [name, chain] : assets.textures) {
    // The slot is the position the texture is about to take in textures_, so the name has to be
    // entered before the push. textureOpaque_ uses the same numbering.
    textureSlots_.emplace(std::string(name), static_cast<int>(textures_.size()));
    textures_.push_back(Upload(chain, textureStorage));
  }
  textureOpaque_ = std::move(assets.texturesOpaque);
  textureSlots_.emplace("", 0);
  shadowSlot_ = TextureSlot("shadow");

  atlas_ = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, atlas_.get());
  // The atlas has one byte per texel, so its rows need not be a multiple of four bytes. With an
  // alignment of 4, a width of 1022 would be read as rows of 1024 and the glyphs would slant. The
  // usual 4 is put back after the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font_.pixels().data());
  // The atlas has a single level, and GL's default minifying filter expects mipmaps. Without this
  // setting the texture would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  ribbonBuffer_ = MakeBuffer();
  ribbonVao_ = MakeVertexArray();
  glBindVertexArray(ribbonVao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, ribbonBuffer_.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<const void*>(offsetof(RibbonVertex, color)));

  uiBuffer_ = MakeBuffer();
  uiIndexBuffer_ = MakeBuffer();
  uiVao_ = MakeVertexArray();
  glBindVertexArray(uiVao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_.get());
  // Bound while uiVao_ is current, so the vertex array remembers it. The buffer is still empty;
  // DrawUi fills it when it first has quads to draw.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_.get());
  // The position in this list is the attribute location, 0 to 5, so the order has to match the
  // locations in the UI vertex shader.
  const std::pair<GLint, std::size_t> uiAttribs[] = {
      {3, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, local)}, {4, offsetof(UiVertex, color)},
      {4, offsetof(UiVertex, color2)},   {4, offsetof(UiVertex, shape)}, {4, offsetof(UiVertex, extra)}};
  for (GLuint a = 0; a < 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, uiAttribs[a].first, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(uiAttribs[a].second));
  }
  glBindVertexArray(0);
}

Renderer::~Renderer() = default;

// Returns an index that is valid in textures_ whatever the name. An unknown name is stored as slot
// 0 after the message, so it is logged once and not on every frame, and later lookups find it
// straight away.
int Renderer::TextureSlot(const std::string& name) {
  if (auto it = textureSlots_.find(name); it != textureSlots_.end()) return it->second;
  Log::Error("renderer: no texture named '{}', drawing plain colour", name);
  textureSlots_.emplace(name, 0);
  return 0;
}

// Back faces may be dropped only where the front hides them completely. A transparent material, or
// a texture with texels that are not opaque, can let the inside of the mesh show through, and an
// open sheet has no inside.
bool Renderer::CullsBackFaces(const GroupKey& key) const {
  return Closed(key.mesh) && !key.transparent && textureOpaque_[static_cast<std::size_t>(key.texture)];
}

// The half comes first, then the welded mesh for slot 0, then the mesh with its UV seams.
// DrawGroups chooses the textured program by the same test on the slot, so a welded mesh is not
// drawn with a program that reads its UVs for a texture.
const Renderer::GpuMesh& Renderer::MeshOf(const GroupKey& key) const {
  const std::size_t variant = key.half ? 2 : key.texture == 0 ? 1 : 0;
  return meshes_[meshIndex_[variant][static_cast<std::size_t>(key.detail)][static_cast<std::size_t>(key.mesh)]];
}

// Finds the group for a key or appends an empty one. Groups are not removed between frames, only
// emptied by CollectScene, so the positions kept in groupTable_ stay right. Use the returned
// reference before the next call, since adding a group may move the others.
Renderer::Group& Renderer::GroupFor(const GroupKey& key) {
  // The main view's groups by a table over every key it can have; a model view's by search (few).
  const std::size_t textures = textures_.size();
  const bool tabled = key.view == -1 && key.texture >= 0 && static_cast<std::size_t>(key.texture) < textures;
  std::size_t cell = 0;
  if (tabled) {
    // A mixed-radix number with one digit per field of the key. With 20 textures, mesh 2, detail
    // 3, texture 5 and lit as the only flag, the cell is 2 * 8 + 3 = 19, then (19 * 20 + 5) * 2 +
    // 1 = 771, then 771 * 8 = 6168, below the table size of 20480. A new field in GroupKey needs a
    // digit here and more room in the table, or different keys would share a group.
    cell = static_cast<std::size_t>(key.mesh) * kMeshDetailCount + static_cast<std::size_t>(key.detail);
    cell = ((cell * textures + static_cast<std::size_t>(key.texture)) * 2 + key.lit) * 8 + key.transparent * 4 +
           key.mirrored * 2 + key.half;
    if (groupTable_.empty()) groupTable_.assign(kMeshKindCount * kMeshDetailCount * textures * 16, 0);
    // The table stores the position plus one, so that 0 can mean that the key has no group yet.
    if (const std::uint32_t at = groupTable_[cell]) return groups_[at - 1];
  } else {
    for (Group& g : groups_)
      if (g.key == key) return g;
  }
  groups_.push_back({key, {}, 0, 0.0f, 0.0f});
  if (tabled) groupTable_[cell] = static_cast<std::uint32_t>(groups_.size());
  return groups_.back();
}

// A conservative test with a bounding sphere: it may keep a mesh just outside a corner of the
// view, but does not drop one that reaches inside. The planes come normalised from PlaceCamera, so
// the dot product is a distance that can be compared with the radius.
bool Renderer::InFrustum(const glm::mat4& model) const {
  // Every mesh lies inside the unit cube, so no point of it is further from its centre than half
  // the sum of the model's axis lengths.
  const glm::vec3 centre(model[3]);
  const float radius = 0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) +
                               glm::length(glm::vec3(model[2])));
  for (const glm::vec4& plane : frustum_)
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
  return true;
}

// Rotates the mesh within its own space so that the half that is drawn faces the eye: +Y points at
// the eye for a sphere, +Z for a cylinder. Any kind other than Sphere is handled as a cylinder.
// The model is changed only when the result is true; on false the caller draws the whole mesh. det
// must not be zero, which AddInstance checks first.
bool Renderer::TurnToEye(MeshKind kind, glm::mat4& model, const glm::mat3& m3, float det) const {
  const bool ortho = view_.orthoHeight > 0.0f;
  // Seen orthographically the eye is a direction; otherwise a point, which must be outside the mesh.
  // The model's inverse applied to it: the rows of the inverse are the cofactor columns over det.
  const glm::vec3 world = ortho ? -camForward_ : view_.position - glm::vec3(model[3]);
  // Brings the eye into mesh space, where the radius is 0.5 whatever the scale. For a uniform
  // scale of 2 the cross products have length 4 and det is 8, so an eye 3 units away ends up at
  // 1.5. Keeping the sign of det makes this hold for mirrored models too.
  const glm::vec3 toEye = glm::vec3(glm::dot(glm::cross(m3[1], m3[2]), world), glm::dot(glm::cross(m3[2], m3[0]), world),
                                    glm::dot(glm::cross(m3[0], m3[1]), world)) /
                          det;
  // Each turn has right-handed columns (determinant +1), so the surface and its normals stay the mesh's.
  glm::mat3 turn(1.0f);
  if (kind == MeshKind::Sphere) {
    const float distance = glm::length(toEye);
    // From inside or right at the surface, half a sphere would not cover what the eye sees, hence
    // a limit just above the radius of 0.5. Written as a negated comparison, it also rejects a NaN
    // distance.
    if (!(distance > (ortho ? 1e-12f : 0.505f))) return false;
    const glm::vec3 up = toEye / distance;
    // The helper axis changes when up lies close to X, because the cross product of nearly
    // parallel vectors is too short to normalise reliably.
    const glm::vec3 side = glm::normalize(glm::cross(up, std::abs(up.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1)));
    turn = glm::mat3(side, up, glm::cross(side, up));
  } else {
    // A cylinder turns about its axis to face the eye's way round, and over (about that way) when
    // the eye is below it, so the top cap is the one that can show.
    const float reach = glm::length(glm::vec2(toEye.x, toEye.z));
    // The eye is outside when it is beyond the side or beyond either cap; only when neither holds
    // is the whole cylinder needed.
    if (!ortho && !(reach > 0.505f || std::abs(toEye.y) > 0.505f)) return false;
    const glm::vec3 ahead = reach > 1e-12f ? glm::vec3(toEye.x, 0.0f, toEye.z) / reach : glm::vec3(0, 0, 1);
    const glm::vec3 side = glm::cross(glm::vec3(0, 1, 0), ahead);
    // The case from below negates two of the three columns, which keeps the determinant at +1.
    // Negating Y alone would mirror the mesh and reverse its winding.
    turn = toEye.y >= 0.0f ? glm::mat3(side, glm::vec3(0, 1, 0), ahead) : glm::mat3(-side, glm::vec3(0, -1, 0), ahead);
  }
  // The turn stands on the right, so it acts before the scale and rotation of the model. A sphere
  // or a cylinder looks the same after such a turn, so even a stretched one keeps its outline.
  const glm::mat3 turned = m3 * turn;  // the translation stays
  for (int c = 0; c < 3; ++c) model[c] = glm::vec4(turned[c], 0.0f);
  return true;
}

// Picks the level from the size on screen. A tolerance of zero or less turns the choice off and
// gives full detail everywhere.
MeshDetail Renderer::DetailOf(MeshKind kind, const glm::mat4& model) const {
  if (CoarsestDetail(kind) == MeshDetail::Full || detailTolerancePixels <= 0.0f) return MeshDetail::Full;
  const glm::vec3 axes(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                       glm::length(glm::vec3(model[2])));
  // The radius whose segments show: around the axis for a cylinder or cone (their length has none),
  // the largest for the rest.
  const bool aroundY = kind == MeshKind::Cylinder || kind == MeshKind::Cone;
  // A cylinder scaled to 0.2 x 3 x 0.2 is judged by a radius of 0.1, not 1.5; otherwise long thin
  // parts would keep far more segments than can be seen.
  const float radius = 0.5f * (aroundY ? std::max(axes.x, axes.z) : std::max({axes.x, axes.y, axes.z}));
  // Judged where the mesh may come nearest the camera, so a long part pointing at it keeps its detail.
  const float nearest = glm::dot(glm::vec3(model[3]) - view_.position, camForward_) - 0.5f * (axes.x + axes.y + axes.z);
  // The mesh may reach the plane of the camera, where the size on screen has no limit. Returning
  // here also keeps the division below away from zero and negative depths.
  if (nearest <= 0.0f) return MeshDetail::Full;
  // A radius of 0.1 at 600 pixels per unit and a nearest depth of 12 gives 0.1 * 600 / 12 = 5
  // pixels.
  return DetailFor(kind, radius * pixelsPerUnitAtDepth1_ / nearest, detailTolerancePixels);
}

// The single way into the instance groups for meshes, blobs and particles. It returns whether the
// instance was kept, so callers can count only what will be drawn. The key is taken by value
// because mirrored and half are filled in here, after the caller has chosen the rest.
bool Renderer::AddInstance(GroupKey key, const glm::mat4& model, glm::vec4 color, glm::vec4 uv,
                           glm::vec4 emission) {
  // The frustum belongs to the main camera. Instances of a model view have a camera of their own
  // and must not be tested against it.
  if (key.view < 0 && !InFrustum(model)) {
    ++stats_.culled;
    return false;
  }
  const glm::mat3 m3(model);
  const float det = glm::determinant(m3);
  if (std::abs(det) < 1e-12f) return false;  // squashed flat: nothing to see, and no normal matrix
  // Winding matters only when back faces are culled. Leaving the flag off otherwise keeps mirrored
  // and plain instances together in one group and one draw call.
  key.mirrored = det < 0.0f && CullsBackFaces(key);
  glm::mat4 drawn = model;
  // A turn would slide a texture round the surface, so only untextured meshes qualify. Culling
  // must apply as well, since a half is open at the back.
  if (facingHalves && key.view < 0 && RenderAssets::HasHalf(key.mesh) && key.texture == 0 && CullsBackFaces(key))
    key.half = TurnToEye(key.mesh, drawn, m3, det);
  Group& group = GroupFor(key);
  const glm::vec3 centre(model[3]);
  const float depth = glm::dot(centre - view_.position, camForward_);
  // The values of the last frame are still in the group, so the first instance replaces them and
  // later ones are compared. StageInstances sorts by nearest, and by top for the ground.
  group.nearest = group.instances.empty() ? depth : std::min(group.nearest, depth);
  group.top = group.instances.empty() ? centre.y : std::max(group.top, centre.y);
  group.instances.push_back({drawn, color, uv, emission});
  return true;
}

// Records one pass per model view that has a stage, including those that cannot be seen now. A
// hidden pass still matters: through it ViewOf recognises the objects under that stage and keeps
// them out of the main scene. The position in views_ is the view number used in group keys.
void Renderer::CollectViews(Runtime& runtime) {
  views_.clear();
  const ModelViews* all = runtime.GetSystem<ModelViews>();
  if (!all) return;
  for (const Ref<ModelView>& ref : all->items()) {
    const ModelView* v = ref.Get();
    if (!v || !v->stage) continue;
    ViewPass pass;
    pass.view = v;
    pass.stage = v->stage.Get();
    const GameObject& go = v->gameObject();
    const auto* rect = go.GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (v->enabled() && go.activeInHierarchy() && !go.destroyQueued() && canvas && canvas->enabled() &&
        canvas->gameObject().activeInHierarchy() && canvas->isScreenSpace()) {
      const Rect r = rect->ComputeScreenRect(*canvas, screen_);
      const glm::ivec2 lo = glm::max(glm::ivec2(glm::round(r.min)), glm::ivec2(0));
      const glm::ivec2 hi = glm::min(glm::ivec2(glm::round(r.max())), screen_);
      // An empty rectangle, or one wholly off the screen, leaves the pass hidden. The test also
      // protects the aspect ratio below from a height of zero.
      if (hi.x > lo.x && hi.y > lo.y) {
        pass.visible = true;
        pass.viewport = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        ViewPose pose;
        pose.position = v->CameraPosition();
        const glm::vec3 ahead = v->CameraTarget() - pose.position;
        // A target that coincides with the camera gives no direction, so the view looks along +Z
        // instead of normalising a zero vector.
        pose.rotation = LookRotation(glm::length(ahead) > 1e-6f ? ahead : glm::vec3(0, 0, 1), v->CameraUp());
        pose.fieldOfView = v->fieldOfView;
        const float aspect = static_cast<float>(hi.x - lo.x) / static_cast<float>(hi.y - lo.y);
        pass.viewProj = ProjectionMatrix(pose, aspect, v->nearClip, v->farClip) * ViewMatrix(pose);
        pass.eye = pose.position;
        // From above, a little left of and behind the camera: the side the viewer sees is lit.
        pass.lightDir = pose.rotation * glm::normalize(glm::vec3(0.45f, -0.75f, 0.6f));
        ++stats_.modelViews;
      }
    }
    views_.push_back(pass);
  }
}

// Climbs from the object to its root, looking for a stage. The result is the number of the view,
// kHidden when that view is not showing, or -1 when the object belongs to the main scene.
int Renderer::ViewOf(const GameObject& go) const {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    for (std::size_t i = 0; i < views_.size(); ++i)
      if (views_[i].stage == t) return views_[i].visible ? static_cast<int>(i) : kHidden;
  return -1;
}

// Remembers what kind of drawable a component is, so the dynamic_casts run once per component and
// not once per frame. CollectScene relies on the answer for its static_casts.
Renderer::Drawn Renderer::DrawnOf(const Component& c) {
  const std::uint32_t slot = c.handleIndex();
  const auto find = [&c] {
    if (dynamic_cast<const MeshRenderer*>(&c)) return Drawn::Mesh;
    if (dynamic_cast<const TrailRenderer*>(&c)) return Drawn::Trail;
    if (dynamic_cast<const ParticleEffect*>(&c)) return Drawn::Particles;
    return Drawn::Nothing;
  };
  // This slot value means there is no usable handle. It is not cached, as the table would have to
  // grow to that index.
  if (slot == UINT32_MAX) return find();
  if (slot >= drawn_.size()) drawn_.resize(std::max<std::size_t>(slot + 1, drawn_.size() * 2));
  DrawnEntry& e = drawn_[slot];
  // A slot can be reused by another component after the first one is gone. The generation tells
  // them apart, so an old answer is not applied to a new component.
  if (e.drawn == Drawn::Unknown || e.generation != c.handleGeneration()) e = {c.handleGeneration(), find()};
  return e.drawn;
}

// Walks every object and sorts its enabled drawables into groups and ribbons. It needs the camera
// from PlaceCamera and the passes from CollectViews. Groups lose their instances but keep their
// place, which holds groupTable_ valid and lets their storage be reused.
void Renderer::CollectScene(Runtime& runtime) {
  for (Group& g : groups_) g.instances.clear();
  ribbon_.clear();
  // Handle slots mean something only within one registry, so the remembered kinds are dropped when
  // another runtime is drawn.
  if (drawnRegistry_ != &runtime.registry()) {
    drawn_.clear();
    drawnRegistry_ = &runtime.registry();
  }
  const GroupKey shadowKey{MeshKind::Plane, MeshDetail::Full, shadowSlot_, false, true, -1};
  for (const auto& owned : runtime.objects()) {
    GameObject& go = *owned;
    if (!go.activeInHierarchy() || go.destroyQueued()) continue;
    // Without any model view the climb through the parents is skipped for all objects.
    const int view = views_.empty() ? -1 : ViewOf(go);
    if (view == kHidden) continue;
    for (const auto& comp : go.components()) {
      Component* c = comp.get();
      if (!c->enabled()) continue;
      const Drawn drawn = DrawnOf(*c);
      if (drawn == Drawn::Nothing) continue;
      if (drawn == Drawn::Mesh) {
        auto* mr = static_cast<MeshRenderer*>(c);
        const Material* mat = mr->sharedMaterial().get();
        if (!mat) continue;
        const glm::mat4 model = go.transform().localToWorldMatrix();
        if (view >= 0) {
          // A preview is close and small: full detail, no ground to cast a blob on.
          AddInstance({mr->mesh, MeshDetail::Full, TextureSlot(mat->texture), mat->lit, mat->transparent, view}, model,
                      mat->color, glm::vec4(mat->tiling, mat->offset), mat->emission);
          ++stats_.meshInstances;
          ++stats_.viewMeshInstances;
          continue;
        }
        const MeshDetail detail = DetailOf(mr->mesh, model);
        const GroupKey key{mr->mesh, detail, TextureSlot(mat->texture), mat->lit, mat->transparent, -1};
        if (AddInstance(key, model, mat->color, glm::vec4(mat->tiling, mat->offset), mat->emission))
          ++stats_.meshInstances;
        // Tested apart from the mesh itself, since the blob of a mesh above the edge of the screen
        // can still be in view.
        if (mr->castShadow) {
          const glm::vec3 p(model[3]);
          const glm::vec3 s = go.transform().lossyScale();
          const float height = p.y - settings.groundHeight;
          // A mesh 2 units above the ground gets a fade of 0.6 and a blob alpha of 0.42 * 0.6 =
          // 0.252. From 5 units up the alpha is 0, and below the ground it stays at its full
          // value.
          const float fade = std::clamp(1.0f - height / 5.0f, 0.0f, 1.0f);
          const float size = std::max(std::abs(s.x), std::abs(s.z)) * 2.0f;
          // The small lift keeps the blob from fighting with the ground for the same depth. The Y
          // scale of 1 below keeps the matrix invertible, without which AddInstance would drop the
          // blob.
          glm::mat4 blob = glm::translate(glm::mat4(1.0f), {p.x, settings.groundHeight + 0.015f, p.z});
          blob = glm::scale(blob, {size, 1.0f, size});
          if (AddInstance(shadowKey, blob, {0.05f, 0.08f, 0.2f, 0.42f * fade}, {1, 1, 0, 0}, glm::vec4(0.0f)))
            ++stats_.shadowBlobs;
        }
      } else if (view >= 0) {
        continue;  // previews show meshes only
      } else if (drawn == Drawn::Trail) {
        CollectTrail(*static_cast<TrailRenderer*>(c));
      } else {
        CollectParticles(*static_cast<ParticleEffect*>(c));
      }
    }
  }
}

// Turns the points of a trail into a strip of triangles that faces the camera. The strip is
// rebuilt each frame because its sides depend on where the eye is.
void Renderer::CollectTrail(const TrailRenderer& trail) {
  const auto& pts = trail.points;
  if (pts.empty() || trail.time <= 0.0f) return;
  const glm::vec3 head = trail.transform().position();
  const std::size_t n = pts.size();
  // Points oldest first, then the live head (unless the newest point already sits there).
  const bool addHead = trail.emitting && glm::length(head - pts.back().position) > 1e-4f;
  const std::size_t count = n + (addHead ? 1 : 0);
  if (count < 2) return;
  auto pointAt = [&](std::size_t i) { return i < n ? pts[i].position : head; };
  auto ageAt = [&](std::size_t i) { return i < n ? pts[i].age : 0.0f; };
  // Gives the two border points of the strip at point i. The direction runs from the previous
  // point to the next, or along the only neighbour at either end, so bends stay smooth.
  auto edge = [&](std::size_t i, glm::vec3& left, glm::vec3& right, glm::vec4& color) {
    const glm::vec3 p = pointAt(i);
    const glm::vec3 dir = pointAt(std::min(i + 1, count - 1)) - pointAt(i > 0 ? i - 1 : 0);
    glm::vec3 side = glm::cross(dir, view_.position - p);
    const float len = glm::length(side);
    // A trail seen exactly end on, or two points in the same place, leaves no sideways direction;
    // the camera's right axis stands in.
    side = len > 1e-6f ? side / len : camRight_;
    const float life = std::clamp(1.0f - ageAt(i) / trail.time, 0.0f, 1.0f);
    // The strip narrows to 35% of its width as it ages. With a width of 0.4 at half its life the
    // half width is 0.2 * (0.35 + 0.325) = 0.135.
    const float half = trail.width * 0.5f * (0.35f + 0.65f * life);
    left = p - side * half;
    right = p + side * half;
    color = glm::vec4(glm::vec3(trail.color), trail.color.a * life);
  };
  glm::vec3 l0, r0, l1, r1;
  glm::vec4 c0, c1;
  edge(0, l0, r0, c0);
  for (std::size_t i = 1; i < count; ++i) {
    edge(i, l1, r1, c1);
    // Two triangles join the previous border pair to the new one. Both neighbours of a pair reuse
    // the same points, so there are no gaps between segments.
    ribbon_.insert(ribbon_.end(), {{l0, c0}, {r0, c0}, {r1, c1}, {l0, c0}, {r1, c1}, {l1, c1}});
    ++stats_.trailSegments;
    l0 = l1;
    r0 = r1;
    c0 = c1;
  }
}

// Keeps no state per particle: position, spin and colour are computed from the seed, the index and
// the elapsed time. The same effect at the same time therefore gives the same picture at any frame
// rate, and a change to the hash inputs alters how all effects look.
void Renderer::CollectParticles(const ParticleEffect& fx) {
  if (!fx.isPlaying() || fx.duration <= 0.0f) return;
  const float t = fx.elapsed();
  const float life = std::clamp(t / fx.duration, 0.0f, 1.0f);
  const glm::vec3 origin = fx.transform().position();
  const float ground = settings.groundHeight;
  const std::uint32_t base = Mix(fx.seed() * 2654435761u + fx.handleIndex() * 97u + 1u);
  const GroupKey key{MeshKind::Box, MeshDetail::Full, 0, true, true, -1};
  for (int i = 0; i < fx.count; ++i) {
    // One particle uses the inputs h to h + 8, so the step of 7919 keeps its numbers apart from
    // those of the next.
    const std::uint32_t h = base + static_cast<std::uint32_t>(i) * 7919u;
    const float angle = Unit(h) * 6.2831853f;
    // At least 0.35 upwards, so no particle starts level or downwards. The horizontal part
    // completes a unit vector: up 0.6 goes with flat 0.8.
    const float up = 0.35f + 0.65f * Unit(h + 1);
    const float flat = std::sqrt(std::max(0.0f, 1.0f - up * up));
    const glm::vec3 dir(std::cos(angle) * flat, up, std::sin(angle) * flat);
    const float speed = fx.speed * (0.45f + 0.55f * Unit(h + 2));
    glm::vec3 p = origin + dir * speed * t;
    p.y -= 0.5f * fx.gravity * t * t;
    const float size = fx.size * (1.0f - 0.5f * life) * (0.7f + 0.6f * Unit(h + 3));
    // Particles that would fall through the ground rest on it, half their size above. This has to
    // follow the gravity term.
    p.y = std::max(p.y, ground + size * 0.5f);
    // The fixed Z part keeps the axis from having zero length when both random parts are near
    // zero.
    const glm::vec3 axis = glm::normalize(glm::vec3(Unit(h + 4) - 0.5f, Unit(h + 5) - 0.5f, 0.3f));
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, t * (4.0f + 6.0f * Unit(h + 6)) + Unit(h + 7) * 6.0f, axis);
    m = glm::scale(m, glm::vec3(size));
    glm::vec4 color = glm::mix(fx.color, fx.colorB, Unit(h + 8));
    color.a *= 1.0f - glm::smoothstep(0.55f, 1.0f, life);
    if (AddInstance(key, m, color, {1, 1, 0, 0}, glm::vec4(0.0f))) ++stats_.particles;
  }
}

// Fills the batcher with the quads of world canvases, then those of screen canvases. It uses the
// camera set by PlaceCamera, and DrawUi later draws the batches in the order made here.
void Renderer::CollectUi(Runtime& runtime, glm::ivec2 drawablePx) {
  drawList_.Build(runtime, drawablePx);
  uiBatcher_.Clear();
  const auto& items = drawList_.items();
  const float blinkOn = std::fmod(timeSeconds_, 1.0) < 0.55 ? 1.0f : 0.0f;
  auto caretFor = [&](const UiDrawItem& item) {
    if (item.graphic->kind() != GraphicKind::Text || blinkOn == 0.0f) return false;
    const auto* field = item.graphic->GetComponentInParent<InputField>();
    return field && field->isFocused() && field->textComponent.Get() == item.graphic;
  };
  auto spriteFor = [&](const UiDrawItem& item) {
    if (item.graphic->kind() != GraphicKind::Image) return -1;
    const auto& img = static_cast<const Image&>(*item.graphic);
    if (img.sprite.empty()) return -1;
    const int slot = TextureSlot(img.sprite);
    // Slot 0 stands for no sprite, so an unknown sprite name falls back to the plain shape of the
    // image.
    return slot == 0 ? -1 : slot;
  };

  // World canvases first, far to near, so nearer labels cover farther ones.
  worldItems_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Canvas* c = items[i].canvas;
    if (c->isScreenSpace()) continue;
    const glm::vec3 p = c->transform().position();
    const float depth = glm::dot(p - view_.position, camForward_);
    if (depth <= 0.2f) continue;
    worldItems_.emplace_back(depth, i);
  }
  // The sort must be stable: the items of one canvas have the same depth and have to keep their
  // order, or a background could cover its own text.
  std::stable_sort(worldItems_.begin(), worldItems_.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, i] : worldItems_) {
    const UiDrawItem& item = items[i];
    const Canvas& c = *item.canvas;
    const Transform& t = c.transform();
    const float unit = c.worldUnitsPerUnit * t.lossyScale().x;
    UiPlacement place;
    place.origin = t.position();
    place.axisX = (c.faceCamera ? camRight_ : t.right()) * unit;
    place.axisY = (c.faceCamera ? camUp_ : t.up()) * unit;
    uiBatcher_.AddItem(item, place, spriteFor(item), caretFor(item));
  }
  // DrawUi chooses the matrix by the batch number, so this count has to be taken before any screen
  // item is added. The break that follows keeps the first screen item from joining the last world
  // batch.
  worldUiBatches_ = static_cast<int>(uiBatcher_.batches().size());
  uiBatcher_.BreakBatch();
  const UiPlacement screen;
  for (const UiDrawItem& item : items)
    if (item.canvas->isScreenSpace()) uiBatcher_.AddItem(item, screen, spriteFor(item), caretFor(item));
  stats_.uiQuads = uiBatcher_.quadCount();
}

// Draws from the bound vertex array and keeps the counts. Zero instances means a plain draw, and
// an index type of 0 means there are no indices. The triangle count assumes separate triangles: 12
// vertices count as 4.
void Renderer::Draw(GLenum mode, GLsizei count, GLenum indexType, GLsizei instances, GLsizei vertices) {
  const long long copies = std::max(instances, 1);
  stats_.triangles += copies * (count / 3);
  stats_.vertices += copies * vertices;
  if (instances > 0)
    glDrawElementsInstanced(mode, count, indexType, nullptr, instances);
  else if (indexType)
    glDrawElements(mode, count, indexType, nullptr);
  else
    glDrawArrays(mode, 0, count);
  ++stats_.drawCalls;
  // A software rasteriser bins the whole frame on this thread before its own threads draw a pixel;
  // handing over the first half of the frame lets them draw it while the rest is submitted.
  if (softwareRasteriser_ && splitTriangles_ > 0 && stats_.splits == 0 && stats_.triangles >= splitTriangles_) {
    glFlush();
    ++stats_.splits;
  }
}

// Draws the groups of one view and one kind of blending in the order made by StageInstances. The
// instance data must already be uploaded, and the caller sets depth and blend state. Culling is
// switched only when it changes from group to group, and is off again at the end.
void Renderer::DrawGroups(bool transparent, int view) {
  bool culling = false;
  for (const std::size_t index : drawOrder_) {
    const Group& g = groups_[index];
    if (g.instances.empty() || g.key.transparent != transparent || g.key.view != view) continue;
    if (CullsBackFaces(g.key)) {
      if (!culling) glEnable(GL_CULL_FACE);
      culling = true;
      // Outside faces wind counter-clockwise on screen; a mirroring transform turns them over.
      glFrontFace(g.key.mirrored ? GL_CW : GL_CCW);
    } else if (culling) {
      glDisable(GL_CULL_FACE);
      culling = false;
    }
    ShaderProgram& p = meshPrograms_[MeshProgram(g.key.lit, g.key.texture != 0)];
    p.Use();
    if (g.key.texture != 0) {
      glUniform1f(p.Uniform("uCutout"), transparent ? 0.004f : 0.5f);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(g.key.texture)].get());
    }
    const GpuMesh& mesh = MeshOf(g.key);
    glBindVertexArray(mesh.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    // All groups share one buffer, so a group begins at its first instance times the size of an
    // instance. GLES 3.0 has no draw call that takes a base instance, so the attribute pointers
    // are moved for each group instead.
    const std::size_t base = g.first * sizeof(Instance);
    const auto at = [&](std::size_t off) { return reinterpret_cast<const void*>(base + off); };
    // A mat4 attribute takes four consecutive locations, one per column.
    for (GLuint col = 0; col < 4; ++col)
      glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            at(offsetof(Instance, model) + col * sizeof(glm::vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, uvTransform)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, emission)));
    Draw(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, static_cast<GLsizei>(g.instances.size()), mesh.vertexCount);
  }
  if (culling) {
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
}

// Draws the model views over the finished picture, UI included. It overwrites the camera and light
// uniforms of the mesh programs, so it must come after the main scene; SetUpLighting sets them
// again in the next frame.
void Renderer::DrawViews(glm::vec3 lightColor, glm::vec3 ambient) {
  bool any = false;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const ViewPass& v = views_[i];
    if (!v.visible) continue;
    any = true;
    glViewport(v.viewport.x, v.viewport.y, v.viewport.z, v.viewport.w);
    // glClear ignores the viewport but respects the scissor. Without it the depth of the whole
    // screen would be cleared for every preview.
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.viewport.x, v.viewport.y, v.viewport.z, v.viewport.w);
    // The transparent passes leave depth writes off, and glClear does not touch the depth buffer
    // while they are off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    for (ShaderProgram& p : meshPrograms_) {
      p.Use();
      glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, &v.viewProj[0][0]);
      glUniform3fv(p.Uniform("uLightDir"), 1, &v.lightDir[0]);
      glUniform3fv(p.Uniform("uLightColor"), 1, &lightColor[0]);
      glUniform3fv(p.Uniform("uAmbient"), 1, &ambient[0]);
      glUniform2f(p.Uniform("uFog"), 1e6f, 2e6f);  // no fog in a preview
      glUniform3fv(p.Uniform("uEye"), 1, &v.eye[0]);
    }
    DrawGroups(false, static_cast<int>(i));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawGroups(true, static_cast<int>(i));
  }
  if (!any) return;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, screen_.x, screen_.y);
}

// Expects the blend state and disabled depth writes from DrawPasses, so trails are hidden by
// opaque meshes but do not hide each other.
void Renderer::DrawRibbons() {
  if (ribbon_.empty()) return;
  // Made at the first frame with a trail: a scene without one (the home screen) never waits for it.
  if (!ribbonProgram_.id()) ribbonProgram_ = ShaderProgram(shaders::kRibbonVertex, shaders::kRibbonFragment, desktopGl_);
  Stream(GL_ARRAY_BUFFER, ribbonBuffer_, ribbonCapacity_, ribbon_.data(), ribbon_.size() * sizeof(RibbonVertex));
  ribbonProgram_.Use();
  glUniformMatrix4fv(ribbonProgram_.Uniform("uViewProj"), 1, GL_FALSE, &viewProj_[0][0]);
  glBindVertexArray(ribbonVao_.get());
  Draw(GL_TRIANGLES, static_cast<GLsizei>(ribbon_.size()), 0, 0, static_cast<GLsizei>(ribbon_.size()));
}

void Renderer::DrawUi(const glm::mat4& worldViewProj, const glm::mat4& screenViewProj) {
  const auto& verts = uiBatcher_.vertices();
  if (verts.empty()) return;
  const std::size_t quads = verts.size() / 4;
  // The index pattern is the same for all quads, so the buffer is rewritten only to grow. From 0,
  // 300 quads make room for 300; a later 301 makes room for 300 * 2 + 256 = 856.
  if (quads > uiIndexQuads_) {
    uiIndexQuads_ = std::max(quads, uiIndexQuads_ * 2 + 256);
    std::vector<std::uint32_t> idx;
    idx.reserve(uiIndexQuads_ * 6);
    for (std::uint32_t q = 0; q < uiIndexQuads_; ++q)
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
    // The index buffer is bound under uiVao_, so that the binding of another vertex array is not
    // changed.
    glBindVertexArray(uiVao_.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  }
  Stream(GL_ARRAY_BUFFER, uiBuffer_, uiCapacity_, verts.data(), verts.size() * sizeof(UiVertex));
  ui_.Use();
  glUniform1i(ui_.Uniform("uAtlas"), 0);
  glUniform1i(ui_.Uniform("uSprite"), 1);
  glUniform1f(ui_.Uniform("uEdge"), font_.edgeValue());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.get());
  glBindVertexArray(uiVao_.get());
  glDisable(GL_DEPTH_TEST);
  const auto& batches = uiBatcher_.batches();
  for (std::size_t b = 0; b < batches.size(); ++b) {
    const UiBatch& batch = batches[b];
    const bool world = static_cast<int>(b) < worldUiBatches_;
    glUniformMatrix4fv(ui_.Uniform("uViewProj"), 1, GL_FALSE, &(world ? worldViewProj : screenViewProj)[0][0]);
    if (batch.sprite >= 0) {
      // The sprite goes to unit 1, beside the atlas on unit 0. Unit 0 is made active again so that
      // later texture binds land where the mesh programs read.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(batch.sprite)].get());
      glActiveTexture(GL_TEXTURE0);
    }
    // The last argument is an offset in bytes into the index buffer: a batch that starts at quad
    // 10 begins at 10 * 6 * 4 = 240.
    glDrawElements(GL_TRIANGLES, batch.quadCount * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstQuad) * 6 * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += 2LL * batch.quadCount;
    stats_.vertices += 4LL * batch.quadCount;
  }
}

// Sets the view, the camera axes, the combined matrix and the frustum that all the collecting
// steps read, so it must run before them. screen_ has to be set already. Returns the background
// colour, which also serves as the fog colour.
glm::vec4 Renderer::PlaceCamera(Runtime& runtime, float realDt) {
  view_ = fixedView ? *fixedView : rig_.Update(runtime, realDt);
  const Camera* cam = rig_.camera();
  if (const Haptics* h = runtime.GetSystem<Haptics>()) {
    const glm::vec2 s = h->ShakeOffset();
    // The shake is applied along the camera's own axes and before the matrices are made, so
    // culling and labels follow the shaken view.
    view_.position += view_.rotation * glm::vec3(s.x, s.y, 0.0f);
  }
  camRight_ = view_.rotation * glm::vec3(1, 0, 0);
  camUp_ = view_.rotation * glm::vec3(0, 1, 0);
  camForward_ = view_.rotation * glm::vec3(0, 0, 1);
  const float aspect = static_cast<float>(screen_.x) / static_cast<float>(screen_.y);
  // An orthographic view has no depth falloff: the low-detail rule then never applies.
  pixelsPerUnitAtDepth1_ = view_.orthoHeight > 0.0f
                               ? 1e6f
                               : 0.5f * static_cast<float>(screen_.y) / std::tan(glm::radians(view_.fieldOfView) * 0.5f);
  const float nearClip = cam ? cam->nearClip : 0.1f;
  const float farClip = cam ? cam->farClip : 400.0f;
  viewProj_ = ProjectionMatrix(view_, aspect, nearClip, farClip) * ViewMatrix(view_);
  // The clip volume's six planes (inside: dot(n, p) + d >= 0), normalised so distances are in units.
  const glm::mat4 t = glm::transpose(viewProj_);
  for (int i = 0; i < 3; ++i) {
    frustum_[static_cast<std::size_t>(2 * i)] = t[3] + t[i];
    frustum_[static_cast<std::size_t>(2 * i + 1)] = t[3] - t[i];
  }
  for (glm::vec4& plane : frustum_) plane /= std::max(glm::length(glm::vec3(plane)), 1e-20f);
  return cam ? cam->backgroundColor : glm::vec4(0.55f, 0.80f, 0.98f, 1.0f);
}

// Packs the instances of all groups into one array, noting where each group starts, and makes the
// order in which DrawGroups visits them. Empty groups stay out of the order.
void Renderer::StageInstances() {
  // One upload for every instance group.
  staging_.clear();
  drawOrder_.clear();
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    Group& g = groups_[i];
    g.first = staging_.size();
    staging_.insert(staging_.end(), g.instances.begin(), g.instances.end());
    if (g.instances.empty()) continue;
    ++stats_.meshGroups;
    drawOrder_.push_back(i);
  }
  const auto ground = [&](const Group& g) { return g.key.mesh == MeshKind::Plane && !g.key.transparent; };
  // Opaque groups come first, nearest first, so the depth test can reject hidden pixels early.
  // Opaque planes follow, the highest first: tops of 0.2 and 0 give keys of -0.2 and 0.
  // Transparent groups come last in the order they were created. Comparing positions on a tie
  // gives std::sort the strict order it requires.
  std::sort(drawOrder_.begin(), drawOrder_.end(), [&](std::size_t a, std::size_t b) {
    const Group &ga = groups_[a], &gb = groups_[b];
    if (ga.key.transparent || gb.key.transparent) {
      if (ga.key.transparent != gb.key.transparent) return gb.key.transparent;
      return a < b;
    }
    if (ground(ga) != ground(gb)) return ground(gb);
    const float ka = ground(ga) ? -ga.top : ga.nearest, kb = ground(gb) ? -gb.top : gb.nearest;
    return ka != kb ? ka < kb : a < b;
  });
}

// Uploads the staged instances and puts GL into the state the opaque pass expects.
void Renderer::ClearFrame(glm::vec4 sky) {
  Stream(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, staging_.data(), staging_.size() * sizeof(Instance));
  glViewport(0, 0, screen_.x, screen_.y);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClearDepthf(1.0f);
  // Depth writes must be on before the clear, or the old depth values would remain.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// Falls back to a built-in sun and ambient colour when the scene has no enabled Light. The fog
// takes the background colour, so distant meshes melt into the sky.
Renderer::SceneLight Renderer::SetUpLighting(Runtime& runtime, glm::vec4 sky) {
  SceneLight light{glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f)), glm::vec3(1.0f, 0.97f, 0.92f),
                   glm::vec3(0.45f, 0.48f, 0.55f)};
  if (const Light* l = runtime.FindObjectOfType<Light>(); l && l->enabled()) {
    light.direction = l->transform().forward();
    light.color = l->color * l->intensity;
    light.ambient = l->ambient;
  }
  // Light and fog are the same for every mesh program.
  for (ShaderProgram& p : meshPrograms_) {
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, &viewProj_[0][0]);
    glUniform1i(p.Uniform("uTex"), 0);
    glUniform3fv(p.Uniform("uLightDir"), 1, &light.direction[0]);
    glUniform3fv(p.Uniform("uLightColor"), 1, &light.color[0]);
    glUniform3fv(p.Uniform("uAmbient"), 1, &light.ambient[0]);
    glUniform3fv(p.Uniform("uFogColor"), 1, &sky[0]);
    glUniform2f(p.Uniform("uFog"), settings.fogStart, settings.fogEnd);
    glUniform3fv(p.Uniform("uEye"), 1, &view_.position[0]);
  }
  return light;
}

// The order matters: opaque meshes fill the depth buffer, then blended things are tested against
// it without writing to it. The UI and the model views go on top.
void Renderer::DrawPasses(const SceneLight& light) {
  DrawGroups(false, -1);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that the picture stays opaque. Drawing alpha 0.5 over 1 gives
  // 0.5 + 1 * 0.5 = 1, while the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawGroups(true, -1);
  DrawRibbons();
  const glm::mat4 screenProj = glm::ortho(0.0f, static_cast<float>(screen_.x), 0.0f, static_cast<float>(screen_.y));
  DrawUi(viewProj_, screenProj);
  DrawViews(light.color, light.ambient);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void Renderer::Render(Runtime& runtime, glm::ivec2 drawablePx, float realDt) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  // A minimised window can report a size of 0; at least one pixel keeps the aspect ratio finite.
  screen_ = glm::max(drawablePx, glm::ivec2(1));
  timeSeconds_ += static_cast<double>(realDt);
  const glm::vec4 sky = PlaceCamera(runtime, realDt);

  // Half of what the last frame drew, and never a frame too small to be worth splitting.
  splitTriangles_ = splitMinTriangles > 0 ? std::max(stats_.triangles / 2, splitMinTriangles) : 0;
  stats_ = {};
  // The views go first because CollectScene uses them to tell which objects belong to a preview.
  CollectViews(runtime);
  CollectScene(runtime);
  CollectUi(runtime, screen_);
  StageInstances();
  const auto t1 = Clock::now();

  ClearFrame(sky);
  DrawPasses(SetUpLighting(runtime, sky));
  const auto t2 = Clock::now();
  // Both times are CPU time: collecting the frame, then handing it to GL. Work the GPU does
  // afterwards is not included.
  stats_.buildMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  stats_.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

// Uses the matrix of the last rendered frame. The result is in pixels from the bottom left and may
// lie outside the screen; only points at or behind the camera give no value. On a 1280 x 720
// screen, normalised coordinates (0.5, -1) become (960, 0).
std::optional<glm::vec2> Renderer::WorldToScreen(glm::vec3 world) const {
  const glm::vec4 clip = viewProj_ * glm::vec4(world, 1.0f);
  if (clip.w <= 1e-5f) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return (ndc * 0.5f + 0.5f) * glm::vec2(screen_);
}

}  // namespace sr::gl
