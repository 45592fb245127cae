// The renderer's CPU-made assets: unit meshes, named textures and the glyph atlas with its layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/blob_cache_damage.h"
#include "engine/core/blob_cache.h"
#include "engine/core/log.h"
#include "engine/temp_dir.h"
#include "platform/render/font_atlas.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_assets.h"
#include "platform/render/texture_maker.h"

namespace sr::gl {
namespace {

struct MeshCase {
  MeshKind kind;
  glm::vec3 min, max;
};

TEST(MeshBuilderTest, UnitMeshesHaveTheDocumentedExtentsAndOutwardNormals) {
  const glm::vec3 h(0.5f);
  const MeshCase cases[] = {
      {MeshKind::Box, -h, h},
      {MeshKind::RoundedBox, -h, h},
      {MeshKind::Sphere, -h, h},
      {MeshKind::Cylinder, -h, h},
      {MeshKind::Cone, -h, h},
      {MeshKind::Capsule, -h, h},
      {MeshKind::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
      {MeshKind::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const MeshData m = BuildMesh(c.kind);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      // Closed shapes: the normal never points back towards the centre.
      if (c.kind != MeshKind::Quad && c.kind != MeshKind::Plane && glm::length(v.position) > 0.05f) {
        EXPECT_GT(glm::dot(v.normal, v.position), -1e-4f);
      }
      EXPECT_GE(v.uv.x, -1e-5f);
      EXPECT_LE(v.uv.x, 1.0f + 1e-5f);
    }
    for (std::uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    EXPECT_NEAR(glm::distance(lo, c.min), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hi, c.max), 0.0f, 1e-3f);
  }
  // The cone's tip is on top; the plane's v grows towards +Z; the quad faces -Z.
  const MeshData cone = BuildMesh(MeshKind::Cone);
  for (const MeshVertex& v : cone.vertices)
    if (v.position.y > 0.49f) {
      EXPECT_LT(std::hypot(v.position.x, v.position.z), 1e-4f);
    }
  for (const MeshVertex& v : BuildMesh(MeshKind::Plane).vertices) EXPECT_FLOAT_EQ(v.uv.y, v.position.z + 0.5f);
  for (const MeshVertex& v : BuildMesh(MeshKind::Quad).vertices) EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
}

// Back faces of the closed meshes are culled: every triangle must wind the same way seen from outside
// (counter-clockwise on screen, in this left-handed world: its edge cross product points inwards), at
// every level of detail, and no triangle may be without area.
TEST(MeshBuilderTest, ClosedMeshesWindEveryTriangleOutwards) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::RoundedBox, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Cone,
                        MeshKind::Capsule}) {
    for (int d = 0; d < kMeshDetailCount; ++d) {
      SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(kind) << " detail " << d);
      const MeshData m = BuildMesh(kind, static_cast<MeshDetail>(d));
      int outward = 0, inward = 0, flat = 0;
      for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        const glm::vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(cross) < 1e-7f) {
          ++flat;
          continue;
        }
        const glm::vec3 out = a.normal + b.normal + c.normal;
        (glm::dot(cross, out) < 0.0f ? outward : inward) += 1;
      }
      EXPECT_EQ(inward, 0);
      EXPECT_EQ(flat, 0);
      EXPECT_GT(outward, 0);
    }
  }
}

// Welding the UV seams must keep every triangle (corner by corner, position and normal, so winding
// and shading stay) while sharing the corners that only UVs told apart: a sphere's seam and poles,
// the shared edges of a rounded box's faces.
TEST(MeshBuilderTest, WeldingUvSeamsKeepsEveryTriangleWithFewerVertices) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::RoundedBox, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Cone,
                        MeshKind::Capsule, MeshKind::Quad, MeshKind::Plane}) {
    for (int d = 0; d < kMeshDetailCount; ++d) {
      SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(kind) << " detail " << d);
      const MeshData m = BuildMesh(kind, static_cast<MeshDetail>(d));
      const MeshData w = WeldUvSeams(m);
      ASSERT_EQ(w.indices.size(), m.indices.size());
      for (std::uint16_t i : w.indices) ASSERT_LT(i, w.vertices.size());
      for (std::size_t i = 0; i < m.indices.size(); ++i) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = w.vertices[w.indices[i]];
        ASSERT_LT(glm::distance(a.position, b.position), 1e-5f) << "corner " << i;
        ASSERT_LT(glm::distance(a.normal, b.normal), 1e-5f) << "corner " << i;
      }
      for (std::size_t i = 0; i < w.vertices.size(); ++i)
        for (std::size_t j = i + 1; j < w.vertices.size(); ++j)
          ASSERT_FALSE(glm::distance(w.vertices[i].position, w.vertices[j].position) < 1e-6f &&
                       glm::distance(w.vertices[i].normal, w.vertices[j].normal) < 1e-6f)
              << "vertices " << i << " and " << j << " are one point facing one way";
      const bool round = kind == MeshKind::Sphere || kind == MeshKind::Cylinder || kind == MeshKind::Cone ||
                         kind == MeshKind::Capsule || (kind == MeshKind::RoundedBox && d < 3);
      if (round) {
        EXPECT_LT(w.vertices.size(), m.vertices.size());
      } else {
        EXPECT_EQ(w.vertices.size(), m.vertices.size()) << "flat faces share no corner that faces one way";
      }
    }
  }
  // A sphere keeps one vertex per pole and none on a doubled seam: rings times segments, plus two.
  EXPECT_EQ(WeldUvSeams(BuildMesh(MeshKind::Sphere, MeshDetail::Speck)).vertices.size(), 1u * 4u + 2u);
}

struct DetailCase {
  MeshKind kind;
  float radiusPixels;
  MeshDetail expected;
};

TEST(MeshBuilderTest, DetailForPicksTheCoarsestLevelWhoseOutlineStaysWithinHalfAPixel) {
  const DetailCase cases[] = {
      {MeshKind::Sphere, 100.0f, MeshDetail::Full},    {MeshKind::Sphere, 40.0f, MeshDetail::Fine},
      {MeshKind::Sphere, 20.0f, MeshDetail::Middle},   {MeshKind::Sphere, 12.0f, MeshDetail::Coarse},
      {MeshKind::Sphere, 8.0f, MeshDetail::Low},       {MeshKind::Sphere, 5.0f, MeshDetail::Rough},
      {MeshKind::Sphere, 3.0f, MeshDetail::Tiny},      {MeshKind::Sphere, 1.0f, MeshDetail::Speck},
      {MeshKind::Sphere, 0.1f, MeshDetail::Speck},     {MeshKind::Cylinder, 8.0f, MeshDetail::Low},
      {MeshKind::Cone, 3.0f, MeshDetail::Tiny},        {MeshKind::Capsule, 8.0f, MeshDetail::Low},
      {MeshKind::Capsule, 1.0f, MeshDetail::Speck},    {MeshKind::RoundedBox, 200.0f, MeshDetail::Full},
      {MeshKind::RoundedBox, 80.0f, MeshDetail::Fine}, {MeshKind::RoundedBox, 20.0f, MeshDetail::Middle},
      {MeshKind::RoundedBox, 4.0f, MeshDetail::Coarse}, {MeshKind::RoundedBox, 0.5f, MeshDetail::Coarse},
      {MeshKind::Box, 0.1f, MeshDetail::Full},
      {MeshKind::Quad, 0.1f, MeshDetail::Full},        {MeshKind::Plane, 0.1f, MeshDetail::Full},
  };
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind) << " at " << c.radiusPixels << " px");
    EXPECT_EQ(DetailFor(c.kind, c.radiusPixels, 0.5f), c.expected);
    EXPECT_EQ(DetailFor(c.kind, c.radiusPixels, 0.0f), MeshDetail::Full) << "no tolerance: always full detail";
  }
  // At every size the choice keeps within the tolerance and the next coarser level would not, and a
  // coarser level never costs more triangles.
  for (MeshKind kind : {MeshKind::RoundedBox, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Capsule}) {
    std::size_t finer = BuildMesh(kind, MeshDetail::Full).indices.size();
    for (int d = 1; d <= static_cast<int>(CoarsestDetail(kind)); ++d) {
      const std::size_t n = BuildMesh(kind, static_cast<MeshDetail>(d)).indices.size();
      EXPECT_LT(n, finer) << "kind " << static_cast<int>(kind) << " detail " << d;
      finer = n;
    }
    for (float r = 0.25f; r < 400.0f; r *= 1.1f) {
      const MeshDetail chosen = DetailFor(kind, r, 0.5f);
      if (chosen != MeshDetail::Full) {
        EXPECT_LE(SilhouetteError(kind, chosen) * r, 0.5f);
      }
      if (chosen != CoarsestDetail(kind)) {
        EXPECT_GT(SilhouetteError(kind, static_cast<MeshDetail>(static_cast<int>(chosen) + 1)) * r, 0.5f);
      }
    }
  }
}

TEST(TextureMakerTest, NamedTexturesExistTileAndUnknownNamesDoNot) {
  for (const char* name : {"road", "wood", "grid", "cash", "coin", "net", "shadow", "white"}) {
    SCOPED_TRACE(name);
    const auto img = MakeProceduralTexture(name);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, kTextureSize);
    EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(kTextureSize * kTextureSize * 4));
  }
  EXPECT_FALSE(MakeProceduralTexture("no-such-texture").has_value());
  // Road: a dash of paint at the lane line a third across, asphalt in the gap between dashes.
  const auto road = *MakeProceduralTexture("road");
  const int lane = static_cast<int>(0.333f * kTextureSize);
  EXPECT_GT(road.At(lane, kTextureSize * 2 / 5)[0], 220);
  EXPECT_LT(road.At(lane, kTextureSize * 9 / 10)[0], 150);
  EXPECT_LT(road.At(kTextureSize / 2, kTextureSize / 2)[0], 150);
  // Seamless along the road: the first and last rows match, so the scroll never shows a seam.
  int diff = 0;
  for (int x = 0; x < kTextureSize; ++x) diff += std::abs(road.At(x, 0)[0] - road.At(x, kTextureSize - 1)[0]);
  EXPECT_LT(diff / kTextureSize, 12);
  // Net: mostly see-through with opaque cords.
  const auto net = *MakeProceduralTexture("net");
  int clear = 0;
  for (int i = 3; i < static_cast<int>(net.rgba.size()); i += 4) clear += net.rgba[static_cast<std::size_t>(i)] < 20;
  EXPECT_GT(clear, kTextureSize * kTextureSize / 3);
  EXPECT_LT(clear, kTextureSize * kTextureSize * 9 / 10);
}

TEST(TextureMakerTest, MipLevelsHalveDownToOneTexelAndAverageWhatTheyCover) {
  TextureImage img;
  img.width = 4;
  img.height = 2;
  img.rgba.resize(4 * 2 * 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 4; ++k) img.At(x, y)[k] = static_cast<std::uint8_t>(10 * x + 100 * y + k);
  const std::vector<TextureImage> chain = MipChain(img);
  ASSERT_EQ(chain.size(), 3u);  // 4x2, 2x1, 1x1
  EXPECT_EQ(chain[0].rgba, img.rgba);
  ASSERT_EQ(chain[1].width, 2);
  ASSERT_EQ(chain[1].height, 1);
  ASSERT_EQ(chain[2].width, 1);
  ASSERT_EQ(chain[2].height, 1);
  // Level 1 texel (1, 0) covers x 2..3, y 0..1: (20+30+120+130)/4 = 75 in red.
  EXPECT_EQ(chain[1].At(1, 0)[0], 75);
  EXPECT_EQ(chain[1].At(0, 0)[3], 55 + 3);  // (0+10+100+110)/4 + 3
  // Level 2 covers level 1's two texels side by side: rounded mean of 55 and 75 (+1 in green).
  EXPECT_EQ(chain[2].At(0, 0)[1], 66);
  // Rounding to the nearest: 1 and 2 average to 2 (1.5 rounds up), never truncating to 1.
  TextureImage two;
  two.width = 2;
  two.height = 1;
  two.rgba = {1, 1, 1, 1, 2, 2, 2, 2};
  EXPECT_EQ(MipChain(two)[1].At(0, 0)[0], 2);
  // The game's textures get their full chain.
  EXPECT_EQ(MipChain(*MakeProceduralTexture("road")).size(), 9u);  // 256 .. 1
}

TEST(RenderAssetsTest, EveryNamedTextureIsMadeWithItsMipChain) {
  const RenderAssets assets = RenderAssets::Make();
  ASSERT_EQ(assets.textures.size(), std::size(kProceduralTextureNames));
  for (std::size_t i = 0; i < assets.textures.size(); ++i) {
    SCOPED_TRACE(std::string(kProceduralTextureNames[i]));
    EXPECT_EQ(assets.textures[i].first, kProceduralTextureNames[i]);
    EXPECT_EQ(assets.textures[i].second.size(), 9u);
    EXPECT_EQ(assets.textures[i].second[0].rgba, MakeProceduralTexture(kProceduralTextureNames[i])->rgba);
  }
  EXPECT_EQ(assets.textures[0].first, "white");  // slot 0, what an empty name draws with
  ASSERT_EQ(assets.texturesOpaque.size(), assets.textures.size());
  for (std::size_t i = 0; i < assets.textures.size(); ++i) {
    const auto& rgba = assets.textures[i].second[0].rgba;
    bool opaque = true;
    for (std::size_t a = 3; a < rgba.size(); a += 4) opaque = opaque && rgba[a] == 255;
    EXPECT_EQ(assets.texturesOpaque[i], opaque) << assets.textures[i].first;
  }
  EXPECT_TRUE(assets.texturesOpaque[0]);  // white; the shadow blob, which fades out, is not
  EXPECT_FALSE(assets.texturesOpaque[std::size(kProceduralTextureNames) - 1]);
}

// The renderer uploads assets.meshes[MeshIndex(...)] for a group's kind and detail: each slot up to
// the kind's coarsest level holds that shape as built (textured) or welded (untextured), never a
// neighbour's; the levels past it are left empty (they draw the coarsest).
TEST(RenderAssetsTest, EveryMeshIsMadeAtEveryDetailForBothUses) {
  const RenderAssets assets = RenderAssets::Make();
  ASSERT_EQ(assets.meshes.size(), RenderAssets::kMeshCount);
  for (int d = 0; d < kMeshDetailCount; ++d)
    for (int k = 0; k < kMeshKindCount; ++k) {
      const auto detail = static_cast<MeshDetail>(d);
      const auto kind = static_cast<MeshKind>(k);
      SCOPED_TRACE("kind " + std::to_string(k) + ", detail " + std::to_string(d));
      if (detail > CoarsestDetail(kind)) {
        EXPECT_TRUE(assets.meshes[RenderAssets::MeshIndex(true, detail, kind)].vertices.empty());
        EXPECT_TRUE(assets.meshes[RenderAssets::MeshIndex(false, detail, kind)].vertices.empty());
        continue;
      }
      const MeshData built = BuildMesh(kind, detail);
      const MeshData welded = WeldUvSeams(built);
      const MeshData& textured = assets.meshes[RenderAssets::MeshIndex(true, detail, kind)];
      const MeshData& plain = assets.meshes[RenderAssets::MeshIndex(false, detail, kind)];
      EXPECT_EQ(textured.indices, built.indices);
      ASSERT_EQ(textured.vertices.size(), built.vertices.size());
      EXPECT_EQ(0, std::memcmp(textured.vertices.data(), built.vertices.data(), built.vertices.size() * sizeof(MeshVertex)));
      EXPECT_EQ(plain.indices, welded.indices);
      ASSERT_EQ(plain.vertices.size(), welded.vertices.size());
      EXPECT_EQ(0, std::memcmp(plain.vertices.data(), welded.vertices.data(), welded.vertices.size() * sizeof(MeshVertex)));
    }
}

void ExpectSameAtlas(const FontAtlas& a, const FontAtlas& b) {
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  EXPECT_TRUE(a.pixels() == b.pixels());
  EXPECT_EQ(a.edgeValue(), b.edgeValue());
  EXPECT_EQ(a.falloffPerLine(), b.falloffPerLine());
  const std::string text = "AVATAR 1234567890 \xC3\x97\xE2\x82\xAC\nWall Power +2.0 \xE2\x80\xA6 x";
  EXPECT_EQ(a.MeasureWidth(text, 37.0f), b.MeasureWidth(text, 37.0f));
  std::vector<GlyphQuad> qa, qb;
  a.Layout(text, 37.0f, Rect{{10.0f, 20.0f}, {500.0f, 100.0f}}, {0.5f, 0.5f}, qa);
  b.Layout(text, 37.0f, Rect{{10.0f, 20.0f}, {500.0f, 100.0f}}, {0.5f, 0.5f}, qb);
  ASSERT_EQ(qa.size(), qb.size());
  for (std::size_t i = 0; i < qa.size(); ++i) {
    EXPECT_EQ(qa[i].min, qb[i].min);
    EXPECT_EQ(qa[i].max, qb[i].max);
    EXPECT_EQ(qa[i].uvMin, qb[i].uvMin);
    EXPECT_EQ(qa[i].uvMax, qb[i].uvMax);
  }
}

TEST(FontAtlasCacheTest, TheCachedAtlasIsTheBakedOneAndIsReallyRead) {
  const FontAtlas fresh(FontAtlas::kDefaultFont);
  test::TempDir dir;
  const BlobCache cache(dir.path(), 1);
  ExpectSameAtlas(FontAtlas::Load(FontAtlas::kDefaultFont, cache), fresh);  // baked and stored
  const std::filesystem::path file = cache.PathOf("glyph-atlas");
  ASSERT_TRUE(std::filesystem::exists(file));
  ExpectSameAtlas(FontAtlas::Load(FontAtlas::kDefaultFont, cache), fresh);  // read back
  // A texel planted in the file shows up: the atlas came from the cache, not from a new bake.
  // (The payload opens with the width, the height and the texel count, 16 bytes.)
  test::RewritePayload(file, [](std::string& p) { p[16 + 5] = 77; });
  EXPECT_EQ(FontAtlas::Load(FontAtlas::kDefaultFont, cache).pixels()[5], 77);
  // Another font's bytes are other content: that atlas is baked, not read.
  EXPECT_NE(FontAtlas::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", cache).pixels(), fresh.pixels());
}

// A good cache file's bytes, made once (a bake costs a good part of a second in a sanitized build).
std::string GoodAtlasFile() {
  test::TempDir dir;
  const BlobCache cache(dir.path(), 1);
  FontAtlas::Load(FontAtlas::kDefaultFont, cache);
  return test::ReadBytes(cache.PathOf("glyph-atlas"));
}

TEST(FontAtlasCacheTest, AnUnusableCacheFileIsRebakedToTheSameAtlasWithOneLine) {
  const FontAtlas fresh(FontAtlas::kDefaultFont);
  const std::string good = GoodAtlasFile();
  // Each case costs a bake, so this runs the main kinds of damage; the cache's own test runs them all.
  for (const test::CacheDamage& damage : test::CacheDamages()) {
    const std::string name = damage.name;
    if (name != "one payload byte changed" && name != "cut in half" && name != "another format version" &&
        name != "another build or other content" && name != "another kind of payload under a valid header")
      continue;
    SCOPED_TRACE(name);
    test::TempDir dir;
    const BlobCache cache(dir.path(), 1);
    test::WriteBytes(cache.PathOf("glyph-atlas"), good);
    damage.apply(cache.PathOf("glyph-atlas"));
    LogCapture log;
    ExpectSameAtlas(FontAtlas::Load(FontAtlas::kDefaultFont, cache), fresh);
    EXPECT_EQ(log.Lines().size(), damage.repairable ? 1u : 2u);
    if (!damage.repairable) continue;
    log.Clear();
    ExpectSameAtlas(FontAtlas::Load(FontAtlas::kDefaultFont, cache), fresh);
    EXPECT_TRUE(log.Lines().empty()) << "written again";
  }
}

TEST(FontAtlasCacheTest, AWellFormedFileWithImpossibleValuesIsRebaked) {
  // Right header, right hash, right length: only the reader's own checks stand between these
  // values and the renderer. Offsets follow the payload's layout (see FontAtlas::Encode).
  const FontAtlas fresh(FontAtlas::kDefaultFont);
  const std::string good = GoodAtlasFile();
  constexpr std::size_t kTexels = 1024 * 1024;
  constexpr std::size_t kCodepoints = 100;                      // 95 ASCII and 5 signs
  constexpr std::size_t kGlyphs = 16 + kTexels + 8 + 4 * kCodepoints + 8;  // where the glyph records start
  constexpr std::size_t kGlyphBytes = 8 * 4 + 4 + 1;
  auto putFloat = [](std::string& p, std::size_t at, float v) { std::memcpy(p.data() + at, &v, 4); };
  struct Case {
    const char* name;
    std::function<void(std::string&)> edit;
  };
  const Case cases[] = {
      {"another width", [](std::string& p) { p[1] = 0; }},  // 1024 -> 0
      {"a code point swapped", [](std::string& p) { p[16 + kTexels + 8] = 'Z'; }},
      {"a glyph's uv outside the atlas", [&](std::string& p) { putFloat(p, kGlyphs + 33 * kGlyphBytes + 16, 1.5f); }},
      {"a glyph advance that is not a number", [&](std::string& p) { putFloat(p, kGlyphs + 32, std::nanf("")); }},
      {"a negative line step", [&](std::string& p) { putFloat(p, p.size() - 12, -3.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const BlobCache cache(dir.path(), 1);
    test::WriteBytes(cache.PathOf("glyph-atlas"), good);
    test::RewritePayload(cache.PathOf("glyph-atlas"), c.edit);
    LogCapture log;
    ExpectSameAtlas(FontAtlas::Load(FontAtlas::kDefaultFont, cache), fresh);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

class FontAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = std::make_unique<FontAtlas>(FontAtlas::kDefaultFont); }
  static void TearDownTestSuite() { font_.reset(); }
  const FontAtlas& font() { return *font_; }

 private:
  static inline std::unique_ptr<FontAtlas> font_;
};

TEST_F(FontAtlasTest, WidthsScaleWithSizeAndLength) {
  const float one = font().MeasureWidth("8", 100.0f);
  EXPECT_GT(one, 30.0f);
  EXPECT_NEAR(font().MeasureWidth("888", 100.0f), 3.0f * one, 0.5f) << "digits are monospaced";
  EXPECT_NEAR(font().MeasureWidth("8", 50.0f), one * 0.5f, 0.01f);
  EXPECT_NEAR(font().MeasureWidth("88\n8", 100.0f), 2.0f * one, 0.5f) << "widest line";
  EXPECT_LT(font().MeasureWidth("AV", 100.0f), font().MeasureWidth("A", 100.0f) + font().MeasureWidth("V", 100.0f))
      << "kerning pulls A and V together";
}

TEST_F(FontAtlasTest, LayoutPlacesTheBlockByAlignment) {
  const Rect r{{100.0f, 100.0f}, {400.0f, 200.0f}};
  std::vector<GlyphQuad> q;
  font().Layout("42", 60.0f, r, {1.0f, 0.5f}, q);  // middle right
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(q.back().max.x, 500.0f, 12.0f) << "ends at the right edge (the field has a little padding)";
  EXPECT_GT(q.front().min.x, 400.0f);
  const float mid = (q.front().min.y + q.front().max.y) * 0.5f;
  EXPECT_NEAR(mid, 200.0f, 15.0f);
  q.clear();
  font().Layout("a\nb", 60.0f, r, {0.0f, 1.0f}, q);  // upper left, two lines
  ASSERT_EQ(q.size(), 2u);
  EXPECT_LT(q[1].max.y, q[0].min.y + 20.0f) << "the second line is below the first";
  EXPECT_LT(q[0].max.y, 300.0f + 12.0f);
  q.clear();
  font().Layout("\xE4\xB8\xAD \xC3\x97", 60.0f, r, {0.0f, 0.0f}, q);  // an unbaked sign, a space, ×
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NE(q[0].uvMin, q[1].uvMin) << "'?' for the unknown sign, × from the atlas";
}

TEST(Utf8Test, DecodesAndRejectsMalformedBytes) {
  const std::string s = "A\xC3\x97\xE2\x82\xAC\xF0\x9F\x98\x80\xC3";
  std::size_t i = 0;
  EXPECT_EQ(NextCodepoint(s, i), 0x41u);
  EXPECT_EQ(NextCodepoint(s, i), 0xD7u);
  EXPECT_EQ(NextCodepoint(s, i), 0x20ACu);
  EXPECT_EQ(NextCodepoint(s, i), 0x1F600u);
  EXPECT_EQ(NextCodepoint(s, i), 0xFFFDu);
  EXPECT_EQ(i, s.size());
}

}  // namespace
}  // namespace sr::gl
