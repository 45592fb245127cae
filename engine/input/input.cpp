// Input: queue, snapshot, then widget routing.
// The UI draw list is rebuilt lazily, only in frames where a touch needs a hit test, and again after
// any widget callback (a click may open a panel or hide the button), so a second touch in the same
// frame sees the screen as it now is.
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ui/selectable.h"

namespace sr {

namespace {
bool IsTerminal(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

Input::Input() {
  queue_.reserve(32);
  deferred_.reserve(32);
  entries_.reserve(10);
  deferredFingers_.reserve(10);
}

void Input::SetScreenSize(int widthPx, int heightPx) { screen_ = {std::max(widthPx, 0), std::max(heightPx, 0)}; }

void Input::FeedTouchDown(int fingerId, glm::vec2 posPx) { queue_.push_back({EventKind::Down, fingerId, posPx, {}}); }
void Input::FeedTouchMove(int fingerId, glm::vec2 posPx) { queue_.push_back({EventKind::Move, fingerId, posPx, {}}); }
void Input::FeedTouchUp(int fingerId, glm::vec2 posPx) { queue_.push_back({EventKind::Up, fingerId, posPx, {}}); }
void Input::FeedTouchCancel(int fingerId) { queue_.push_back({EventKind::Cancel, fingerId, {}, {}}); }
void Input::FeedAxis(float horizontal) { pendingAxis_ = std::clamp(horizontal, -1.0f, 1.0f); }
void Input::FeedText(std::string_view utf8) { textEvents_.push_back({EventKind::Text, 0, {}, std::string(utf8)}); }
void Input::FeedBackspace() { textEvents_.push_back({EventKind::Backspace, 0, {}, {}}); }
void Input::FeedSubmit() { textEvents_.push_back({EventKind::Submit, 0, {}, {}}); }

const Touch& Input::GetTouch(int i) const {
  if (i < 0 || i >= touchCount()) throw std::out_of_range("touch index out of range");
  return entries_[static_cast<std::size_t>(i)].touch;
}

const Touch* Input::FindTouch(int fingerId) const {
  for (const Entry& e : entries_)
    if (e.touch.fingerId == fingerId) return &e.touch;
  return nullptr;
}

bool Input::IsTouchOverUI(int fingerId) const {
  const Touch* t = FindTouch(fingerId);
  return t && t->overUI;
}

Input::Entry* Input::Find(int fingerId) {
  for (Entry& e : entries_)
    if (e.touch.fingerId == fingerId) return &e;
  return nullptr;
}

void Input::AddFeeder(InputFeeder* feeder) {
  if (feeder && std::find(feeders_.begin(), feeders_.end(), feeder) == feeders_.end()) feeders_.push_back(feeder);
}

void Input::RemoveFeeder(InputFeeder* feeder) {
  feeders_.erase(std::remove(feeders_.begin(), feeders_.end(), feeder), feeders_.end());
}

void Input::BeginFrame(Runtime& runtime) {
  for (std::size_t i = 0; i < feeders_.size(); ++i) feeders_[i]->Feed(runtime, *this);
  ApplyEvents();
  axis_ = pendingAxis_;
  drawListFresh_ = false;
  RouteToWidgets(runtime);
  ApplyTextEvents();
}

void Input::ApplyEvents() {
  // Last frame's finished touches leave; the rest start this frame still.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return IsTerminal(e.touch.phase); }),
                 entries_.end());
  for (Entry& e : entries_) {
    e.touch.phase = TouchPhase::Stationary;
    e.touch.deltaPosition = glm::vec2(0.0f);
    e.lastFramePosition = e.touch.position;
  }

  deferred_.clear();
  deferredFingers_.clear();
  auto defer = [this](Event& ev) {
    deferredFingers_.push_back(ev.fingerId);
    deferred_.push_back(std::move(ev));
  };
  for (Event& ev : queue_) {
    if (Contains(deferredFingers_, ev.fingerId)) {
      deferred_.push_back(std::move(ev));
      continue;
    }
    Entry* e = Find(ev.fingerId);
    // A finger that began or ended this frame keeps that phase for the whole frame.
    const bool settled = e && (e->touch.phase == TouchPhase::Began || IsTerminal(e->touch.phase));
    switch (ev.kind) {
      case EventKind::Down:
        if (!e) {
          Entry n;
          n.touch.fingerId = ev.fingerId;
          n.touch.position = ev.position;
          n.touch.phase = TouchPhase::Began;
          n.lastFramePosition = ev.position;
          entries_.push_back(n);
          break;
        }
        if (settled) {
          defer(ev);
          break;
        }
        [[fallthrough]];  // a second down on a held finger is a move
      case EventKind::Move:
        if (!e) break;  // a move for a finger that is not down: dropped
        if (settled) {
          defer(ev);
          break;
        }
        e->touch.position = ev.position;
        e->touch.deltaPosition = ev.position - e->lastFramePosition;
        e->touch.phase = e->touch.deltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
        break;
      case EventKind::Up:
      case EventKind::Cancel:
        if (!e) break;
        if (settled) {
          defer(ev);
          break;
        }
        if (ev.kind == EventKind::Up) {
          e->touch.position = ev.position;
          e->touch.deltaPosition = ev.position - e->lastFramePosition;
          e->touch.phase = TouchPhase::Ended;
        } else {
          e->touch.phase = TouchPhase::Canceled;
        }
        break;
      default:
        break;
    }
  }
  queue_.swap(deferred_);
  deferred_.clear();
}

UiHit Input::Raycast(Runtime& runtime, glm::vec2 p) {
  if (!drawListFresh_) {
    drawList_.Build(runtime, screen_);
    drawListFresh_ = true;
  }
  return drawList_.Raycast(p);
}

PointerEvent Input::MakePointer(const Touch& t, bool over) const {
  PointerEvent ev;
  ev.fingerId = t.fingerId;
  ev.position = t.position;
  ev.screenSize = screen_;
  ev.over = over;
  return ev;
}

void Input::Select(Selectable* widget) {
  Selectable* old = selected_.Get();
  if (old == widget) return;
  selected_.Reset(widget);
  if (old) old->OnDeselect();
  if (widget) widget->OnSelect();
  drawListFresh_ = false;
}

void Input::RouteToWidgets(Runtime& runtime) {
  // Pressed is recomputed from the held touches every frame.
  for (Entry& e : entries_)
    if (Selectable* s = e.target.Get()) s->pressed_ = false;

  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const Touch& t = e.touch;
    if (t.phase == TouchPhase::Began) {
      const UiHit hit = Raycast(runtime, t.position);
      e.touch.overUI = hit.graphic != nullptr;
      e.target.Reset(hit.widget);
      // A touch anywhere but on the focused widget takes the focus away.
      if (selected_ && selected_.Get() != hit.widget) Select(nullptr);
      if (Selectable* s = e.target.Get(); s && s->IsInteractable()) {
        s->pressed_ = true;
        s->OnPointerDown(MakePointer(t, true));
        drawListFresh_ = false;
      }
      continue;
    }
    Selectable* s = e.target.Get();
    if (!s) continue;
    if (!s->IsInteractable()) {
      // Hidden, disabled or made non-interactable while held: the touch no longer drives it.
      e.target.Reset();
      continue;
    }
    if (t.phase == TouchPhase::Canceled) continue;
    const bool over = Raycast(runtime, t.position).widget == s;
    if (t.phase == TouchPhase::Ended) {
      // The last movement arrives with the release; a slider still follows it.
      if (t.deltaPosition != glm::vec2(0.0f)) s->OnPointerDrag(MakePointer(t, over));
      if (!s->IsInteractable()) continue;
      s->OnPointerUp(MakePointer(t, over));
      drawListFresh_ = false;
      if (over && s->WantsSelection() && s->IsInteractable()) Select(s);
      continue;
    }
    if (over) s->pressed_ = true;
    if (t.phase == TouchPhase::Moved) {
      s->OnPointerDrag(MakePointer(t, over));
      drawListFresh_ = false;
    }
  }
}

void Input::ApplyTextEvents() {
  if (textEvents_.empty()) return;
  for (std::size_t i = 0; i < textEvents_.size(); ++i) {
    Selectable* s = selected_.Get();
    if (!s || !s->IsInteractable()) break;
    const Event& ev = textEvents_[i];
    if (ev.kind == EventKind::Text) s->OnTextInput(ev.text);
    if (ev.kind == EventKind::Backspace) s->OnBackspace();
    if (ev.kind == EventKind::Submit) {
      selected_.Reset();
      s->OnSubmit();
    }
  }
  textEvents_.clear();
}

}  // namespace sr
