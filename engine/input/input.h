// Input: the frame's touches, the horizontal axis and the screen size, and the routing of touches
// to widgets.
// Feeds (from the window, or from an InputScript) are queued and applied at the next BeginFrame, in
// order. A finger shows at most one Began or Ended per frame: a down and an up fed between the same
// two frames show Began this frame and Ended the next; later events for that finger wait likewise.
// Several moves in one frame coalesce; deltaPosition is the movement since the last frame. An
// Ended (or Canceled) touch is in the snapshot for exactly one frame.
// Positions are pixels, origin bottom-left, y up. A touch that begins on a raycast-target graphic
// of a screen canvas belongs to the UI for its whole life (overUI) and must not steer; Buttons click,
// Sliders drag and InputFields focus during this phase (handlers run inside BeginFrame).
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_draw_list.h"

namespace sr {

class Selectable;
class Input;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
  bool overUI = false;  // began on a widget: the UI owns this touch
};

// Something that feeds input just before the snapshot of each frame (the input script).
class InputFeeder {
 public:
  virtual ~InputFeeder() = default;
  virtual void Feed(Runtime& runtime, Input& input) = 0;
};

class Input : public RuntimeSystem {
 public:
  Input();

  // Feeds: the window calls these between frames.
  void SetScreenSize(int widthPx, int heightPx);  // applies at once
  void FeedTouchDown(int fingerId, glm::vec2 posPx);
  void FeedTouchMove(int fingerId, glm::vec2 posPx);
  void FeedTouchUp(int fingerId, glm::vec2 posPx);
  void FeedTouchCancel(int fingerId);  // the system took the touch away: no click
  void FeedAxis(float horizontal);     // keyboard, clamped to [-1, 1]; holds until fed again
  // Text entry for the focused InputField (ignored when none is focused).
  void FeedText(std::string_view utf8);
  void FeedBackspace();
  void FeedSubmit();

  // The snapshot of this frame.
  int touchCount() const { return static_cast<int>(entries_.size()); }
  const Touch& GetTouch(int i) const;  // throws std::out_of_range
  const Touch* FindTouch(int fingerId) const;
  float horizontalAxis() const { return axis_; }
  glm::ivec2 screenSize() const { return screen_; }
  bool IsTouchOverUI(int fingerId) const;  // false for a finger not in the snapshot

  // The widget that has focus (a tapped InputField), or null.
  Selectable* selected() const { return selected_.Get(); }

  void AddFeeder(InputFeeder* feeder);
  void RemoveFeeder(InputFeeder* feeder);

  void BeginFrame(Runtime& runtime) override;

 private:
  enum class EventKind { Down, Move, Up, Cancel, Text, Backspace, Submit };
  struct Event {
    EventKind kind;
    int fingerId;
    glm::vec2 position;
    std::string text;
  };
  struct Entry {
    Touch touch;
    glm::vec2 lastFramePosition{0.0f};
    Ref<Selectable> target;  // the widget the touch began on
  };

  Entry* Find(int fingerId);
  void ApplyEvents();
  void RouteToWidgets(Runtime& runtime);
  void ApplyTextEvents();
  UiHit Raycast(Runtime& runtime, glm::vec2 p);
  void Select(Selectable* widget);
  PointerEvent MakePointer(const Touch& t, bool over) const;

  std::vector<InputFeeder*> feeders_;
  std::vector<Event> queue_;
  std::vector<Event> deferred_;
  std::vector<Event> textEvents_;
  std::vector<int> deferredFingers_;
  std::vector<Entry> entries_;
  float pendingAxis_ = 0.0f;
  float axis_ = 0.0f;
  glm::ivec2 screen_{1080, 1920};
  Ref<Selectable> selected_;
  UiDrawList drawList_;
  bool drawListFresh_ = false;
};

}  // namespace sr
