// Object kit: what the level objects share: the half turn that shows a model's face (built facing
// -Z) to the approaching squad, and world-space labels that face the camera, on a dark plate where
// a number must read against the road.
// Guarantees: a label's canvas is `worldWidth` world units across at the given canvas size, draws
// facing the camera and never takes touches.
#pragma once

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace content::objects {

inline const glm::quat kFacingSquad = glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f));

// A world-space canvas `canvasSize` canvas units big, `worldWidth` world units across, at `at`.
sr::GameObject& WorldCanvas(sr::Runtime& rt, sr::Transform& parent, const std::string& name, glm::vec3 at,
                            glm::vec2 canvasSize, float worldWidth);

// An outlined white label filling a band of the canvas: from `bottom` to `top` (0..1 of its height).
sr::Text& BandLabel(sr::Runtime& rt, sr::GameObject& canvas, const std::string& name, float bottom, float top,
                    float fontSize, glm::vec4 color = glm::vec4(1.0f), float outline = 10.0f);

// The dark rounded plate behind a label's text, filling the whole canvas: add it before the text so
// the text draws on top.
sr::Image& LabelPlate(sr::Runtime& rt, sr::GameObject& canvas, glm::vec4 color);

}  // namespace content::objects
