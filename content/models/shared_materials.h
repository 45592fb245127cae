// SharedMaterials: one material per distinct look, per runtime, so every part that looks the same
// points at the same Material and the renderer can draw it in one batch.
// Guarantees: Get returns the same pointer for equal looks for the runtime's lifetime; a caller that
// wants to change a part's look asks its MeshRenderer for its own material instead.
#pragma once

#include <vector>

#include "content/models/model_kit.h"
#include "engine/core/runtime.h"
#include "engine/render/material.h"

namespace content {

class SharedMaterials : public sr::RuntimeSystem {
 public:
  sr::MaterialPtr Get(const PartLook& look);
  std::size_t size() const { return entries_.size(); }

  static sr::MaterialPtr Make(const PartLook& look);

 private:
  struct Entry {
    PartLook look;
    sr::MaterialPtr material;
  };
  std::vector<Entry> entries_;
};

}  // namespace content
