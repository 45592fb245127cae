// MeshRenderer: draws one procedural mesh with a material at its object's transform.
// The material is shared (several renderers point at one) until `material()` is asked for the
// renderer's own instance: the first such call copies the shared one, as an editor's
// "instance on first write" would.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace sr {

enum class MeshKind { Box, RoundedBox, Sphere, Cylinder, Cone, Capsule, Quad, Plane };

class MeshRenderer : public Component {
 public:
  MeshKind mesh = MeshKind::Box;
  bool castShadow = false;  // a soft round blob under characters

  // The shared material; changing it changes every renderer that shares it.
  const MaterialPtr& sharedMaterial() const { return shared_; }
  void SetSharedMaterial(MaterialPtr m) {
    shared_ = std::move(m);
    ownsInstance_ = false;
  }
  // This renderer's own material, copied from the shared one on first use.
  Material& material() {
    if (!ownsInstance_) {
      shared_ = std::make_shared<Material>(shared_ ? *shared_ : Material{});
      ownsInstance_ = true;
    }
    return *shared_;
  }
  bool hasOwnMaterial() const { return ownsInstance_; }

 private:
  MaterialPtr shared_ = std::make_shared<Material>();
  bool ownsInstance_ = false;
};

}  // namespace sr
