// Insect models: every kind built in code from primitives, facing +Z, feet on y = 0.
// Guarantees: the root carries an Animator (starting in "Idle") and an InsectGait that follows it;
// the tree is  root -> "Model" (scaled by the kind's size) -> "Body" (bobs) -> "Thorax", "Abdomen",
// "Head" (with "Eye_L"/"Eye_R" and antennae, mandibles, horn or fangs) and "Leg_L1".."Leg_R4"
// pivots at the hips. Game code may scale or turn the root freely; the model never writes to it.
#pragma once

#include "content/models/insect_kind.h"
#include "engine/core/runtime.h"

namespace content {

sr::GameObject& BuildInsect(sr::Runtime& runtime, InsectKind kind, sr::Transform* parent = nullptr);
// The same from a sheet entry of one's own (an enemy's, EnemyInsectSpec). Enemies get "Brow_L" and
// "Brow_R" over their red eyes.
sr::GameObject& BuildInsect(sr::Runtime& runtime, const InsectSpec& spec, sr::Transform* parent = nullptr);

}  // namespace content
