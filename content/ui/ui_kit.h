// UiKit: the few widget shapes the game's screens are made of, in one bright, chunky style: rounded
// buttons with a darker base that reads as depth, outlined labels that stay readable over the 3D
// scene, full-screen dimmers that also keep touches off the game behind them.
// Positions are canvas units (1080x1920 reference) from an anchor point of the parent's rect.
#pragma once

#include <glm/glm.hpp>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content::ui_kit {

// Palette.
inline constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 Ink{0.07f, 0.09f, 0.22f, 1.0f};  // outlines and dark text
inline constexpr glm::vec4 Gold{1.0f, 0.86f, 0.18f, 1.0f};
inline constexpr glm::vec4 Green{0.22f, 0.80f, 0.33f, 1.0f};
inline constexpr glm::vec4 Orange{1.0f, 0.52f, 0.14f, 1.0f};
inline constexpr glm::vec4 Blue{0.26f, 0.56f, 1.0f, 1.0f};
inline constexpr glm::vec4 Red{1.0f, 0.33f, 0.26f, 1.0f};

// Anchors in the parent rectangle.
inline constexpr glm::vec2 kCentre{0.5f, 0.5f};
inline constexpr glm::vec2 kTop{0.5f, 1.0f};

// The darker base of a button of this colour.
glm::vec4 Shade(glm::vec4 c, float f = 0.62f);

// An object with a RectTransform at `pos` from `anchor` in its parent, `size` big.
sr::RectTransform& Place(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, glm::vec2 anchor,
                         glm::vec2 pos, glm::vec2 size);
// A container covering its parent, without any graphic (touches pass through).
sr::GameObject& Panel(sr::Runtime& rt, sr::GameObject& parent, const std::string& name);
// A full-screen tint that takes the touches landing on it.
sr::Image& Dimmer(sr::Runtime& rt, sr::GameObject& parent, glm::vec4 color);
// A coloured shape; never takes touches unless asked (raycastTarget).
sr::Image& Shape(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, sr::ImageShape shape,
                 glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float radius = 0.0f);
// An outlined label.
sr::Text& Label(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, const std::string& text,
                float fontSize, glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                float outline = 0.0f, glm::vec4 outlineColor = Ink);
// A big rounded button: the named object is the darker base and the touch target; its face sits a
// little higher and carries the label, and the press tints and shrinks both. The corners are 0.4 of
// the height unless a radius is given.
sr::Button& ChunkyButton(sr::Runtime& rt, sr::GameObject& parent, const std::string& name,
                         const std::string& label, glm::vec4 color, glm::vec2 anchor, glm::vec2 pos,
                         glm::vec2 size, float fontSize = 100.0f, float cornerRadius = -1.0f);
// A button that is only its label (a quiet second choice like "No thanks").
sr::Button& TextButton(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, const std::string& label,
                       glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize = 64.0f);

}  // namespace content::ui_kit
