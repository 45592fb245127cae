// OverlayKit: the few widget shapes the built-in providers draw their screens with (ads and the
// consent dialog), on canvases of their own above the game. Deliberately plain and unlike the
// game's own chunky buttons, so an ad never passes for part of the game.
// Positions are canvas units (1080x1920 reference) from an anchor point of the parent's rect.
#pragma once

#include <glm/glm.hpp>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace sr::overlay {

inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kInk{0.10f, 0.10f, 0.12f, 1.0f};
inline constexpr glm::vec4 kAdYellow{1.0f, 0.80f, 0.0f, 1.0f};  // the "AD" mark

// A root object with a screen-space canvas at `sortingOrder`, kept across scene loads.
GameObject& Root(Runtime& rt, const std::string& name, int sortingOrder, bool respectInsets);
RectTransform& Place(Runtime& rt, GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size);
// Covers the parent; `takesTouches` keeps every touch off what lies below.
Image& Fill(Runtime& rt, GameObject& parent, const std::string& name, glm::vec4 color, bool takesTouches);
Image& Box(Runtime& rt, GameObject& parent, const std::string& name, glm::vec4 color, glm::vec2 anchor, glm::vec2 pos,
           glm::vec2 size, float radius = 0.0f, ImageShape shape = ImageShape::RoundedRectangle);
Text& Label(Runtime& rt, GameObject& parent, const std::string& name, const std::string& text, float fontSize,
            glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size);
// A flat rounded button with a label; the named object takes the touch.
Button& FlatButton(Runtime& rt, GameObject& parent, const std::string& name, const std::string& label, glm::vec4 color,
                   glm::vec4 textColor, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize);
// The yellow "AD" badge every ad carries in a corner.
void AdBadge(Runtime& rt, GameObject& parent, glm::vec2 anchor, glm::vec2 pos, float height);

}  // namespace sr::overlay
