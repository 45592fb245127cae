// SharedMaterials: interns looks into materials. Models are built at load time, so a linear search
// over a few dozen looks is plenty.
#include "content/models/shared_materials.h"

namespace content {

namespace {
bool SameLook(const PartLook& a, const PartLook& b) {
  return a.color == b.color && a.texture == b.texture && a.tiling == b.tiling && a.lit == b.lit &&
         a.transparent == b.transparent && a.emission == b.emission;
}
}  // namespace

sr::MaterialPtr SharedMaterials::Make(const PartLook& look) {
  auto m = std::make_shared<sr::Material>();
  m->color = look.color;
  m->texture = look.texture;
  m->tiling = look.tiling;
  m->lit = look.lit;
  m->transparent = look.transparent;
  m->emission = look.emission;
  return m;
}

sr::MaterialPtr SharedMaterials::Get(const PartLook& look) {
  for (const Entry& e : entries_)
    if (SameLook(e.look, look)) return e.material;
  entries_.push_back({look, Make(look)});
  return entries_.back().material;
}

}  // namespace content
