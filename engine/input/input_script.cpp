// InputScript: commands in time order; drags and clicks carry over frames in `active_`.
// Active commands advance before new ones start, so a command never starts and finishes in the same
// frame and every click or drag shows its Began frame.
#include "engine/input/input_script.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"

namespace sr {

namespace {
// Feed uses this in two units: as seconds when it picks due commands, and as a fraction of the
// drag when it ends one, so a 0.5 s drag may finish up to 0.05 ms early.
constexpr double kTimeSlack = 1e-4;
}

// Input calls Feed at the head of its BeginFrame, before it applies queued events, so whatever is
// fed there reaches the same frame's snapshot.
InputScript::InputScript(Runtime& runtime) { runtime.GetOrAddSystem<Input>().AddFeeder(this); }

InputScript& InputScript::Of(Runtime& runtime) {
  if (auto* s = runtime.GetSystem<InputScript>()) return *s;
  return runtime.AddSystem<InputScript>(runtime);
}

void InputScript::Add(InputCommand command) {
  // upper_bound lands past commands of equal time: adding time 2 to 1, 2, 2, 3 inserts before the
  // 3. Feed relies on this order to stop at the first command not yet due.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), command.time,
                             [](double t, const InputCommand& c) { return t < c.time; });
  pending_.insert(at, std::move(command));
}

InputScript& InputScript::TouchDown(double time, glm::vec2 pos, int fingerId) {
  Add({InputCommand::Kind::TouchDown, time, fingerId, pos});
  return *this;
}
InputScript& InputScript::TouchMove(double time, glm::vec2 pos, int fingerId) {
  Add({InputCommand::Kind::TouchMove, time, fingerId, pos});
  return *this;
}
InputScript& InputScript::TouchUp(double time, glm::vec2 pos, int fingerId) {
  Add({InputCommand::Kind::TouchUp, time, fingerId, pos});
  return *this;
}
InputScript& InputScript::Drag(double time, glm::vec2 from, glm::vec2 to, float duration, int fingerId) {
  Add({InputCommand::Kind::Drag, time, fingerId, from, to, std::max(duration, 0.0f)});
  return *this;
}
// The name is looked up when the click starts, so the button need not exist yet when the command
// is added.
InputScript& InputScript::Click(double time, std::string buttonName, int fingerId) {
  InputCommand c;
  c.kind = InputCommand::Kind::Click;
  c.time = time;
  c.fingerId = fingerId;
  c.buttonName = std::move(buttonName);
  Add(std::move(c));
  return *this;
}
InputScript& InputScript::Axis(double time, float value) {
  InputCommand c;
  c.kind = InputCommand::Kind::Axis;
  c.time = time;
  c.axis = value;
  Add(std::move(c));
  return *this;
}

void InputScript::Feed(Runtime& runtime, Input& input) {
  const double now = runtime.time().unscaledTime;

  // The index moves on only when nothing is erased, since an erase slides the next command into
  // slot i. `c` refers into active_ and must not be read after that erase.
  for (std::size_t i = 0; i < active_.size();) {
    Active& a = active_[i];
    const InputCommand& c = a.command;
    bool done = false;
    if (c.kind == InputCommand::Kind::Click) {
      // The release reuses the point stored at the press, even if the widget has moved since.
      input.FeedTouchUp(c.fingerId, a.position);
      done = true;
    } else {  // Drag
      // Progress counts from the frame the drag really started, so a late start still takes the
      // full duration. A 0.5 s drag started at 2.0 is at t = 0.5 when now is 2.25, halfway along
      // the line. Zero duration skips the division and ends at once.
      const float t = c.duration > 0.0f ? static_cast<float>((now - a.startedAt) / c.duration) : 1.0f;
      if (t + kTimeSlack >= 1.0) {
        input.FeedTouchMove(c.fingerId, c.to);
        input.FeedTouchUp(c.fingerId, c.to);
        done = true;
      } else {
        input.FeedTouchMove(c.fingerId, c.from + (c.to - c.from) * t);
      }
    }
    if (done) {
      active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  std::size_t n = 0;
  while (n < pending_.size() && pending_[n].time <= now + kTimeSlack) ++n;
  if (n == 0) return;
  // Move the due commands out first: starting one never touches pending_.
  // `due_` keeps its capacity, so a bot that moves its finger every frame allocates nothing.
  due_.assign(std::make_move_iterator(pending_.begin()),
              std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(n)));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  for (const InputCommand& c : due_) Start(c, runtime, input, now);
  due_.clear();
}

void InputScript::Start(const InputCommand& c, Runtime& runtime, Input& input, double now) {
  switch (c.kind) {
    case InputCommand::Kind::TouchDown:
      input.FeedTouchDown(c.fingerId, c.from);
      break;
    case InputCommand::Kind::TouchMove:
      input.FeedTouchMove(c.fingerId, c.from);
      break;
    case InputCommand::Kind::TouchUp:
      input.FeedTouchUp(c.fingerId, c.from);
      break;
    case InputCommand::Kind::Axis:
      // Input copies the axis after its feeders run, so the value counts this frame; of several
      // due together, the last wins.
      input.FeedAxis(c.axis);
      break;
    case InputCommand::Kind::Drag:
      input.FeedTouchDown(c.fingerId, c.from);
      active_.push_back({c, now, c.from});
      break;
    case InputCommand::Kind::Click: {
      const GameObject* go = runtime.Find(c.buttonName);
      const RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
      if (!rt) {
        // A missed click feeds no touch and is not retried.
        ++missedClicks_;
        Log::Error("Input script: no active widget named '{}' to click", c.buttonName);
        break;
      }
      // The centre is taken from the layout and screen size at this moment.
      const glm::vec2 centre = rt->ComputeScreenRect(input.screenSize()).center();
      input.FeedTouchDown(c.fingerId, centre);
      active_.push_back({c, now, centre});
      break;
    }
  }
}

}  // namespace sr
