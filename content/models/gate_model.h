// Gate model: two posts, a top bar and a translucent coloured panel the squad runs through.
// Guarantees: the root stands on y = 0 centred on x = 0, the panel faces -Z (the approaching squad);
// parts are named "Post_L", "Post_R", "Bar", "Panel" and "LabelAnchor" (where a value label goes);
// the panel has its own material, so recolouring one gate never recolours another.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/runtime.h"

namespace content {

struct GateSize {
  float width = 3.6f;
  float height = 2.6f;
};

sr::GameObject& BuildGate(sr::Runtime& runtime, sr::Transform* parent, glm::vec4 panelColor,
                          GateSize size = {});

// Sets the panel's colour; its alpha is kept translucent whatever the caller passes, so the gate
// never hides what stands behind it. Returns false when `gate` has no panel.
bool SetGatePanelColor(sr::GameObject& gate, glm::vec4 color);

// The alpha every gate panel is drawn with.
inline constexpr float kGatePanelAlpha = 0.55f;

}  // namespace content
