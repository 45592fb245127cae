// InputScript: timed touches, drags, clicks on named buttons and axis values for headless runs.
// Played on the runtime's unscaled clock and fed through Input's feed calls just before each
// snapshot, so a scripted touch takes exactly the path a finger takes (hit tests, overUI, clicks).
// A command runs in the first frame whose unscaled time has reached its time (within 0.1 ms, so
// sums of 1/60 steps land where expected); commands at equal times run in the order added, and a
// command added for a time already passed runs next frame. Commands may be added while running.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace sr {

struct InputCommand {
  enum class Kind { TouchDown, TouchMove, TouchUp, Drag, Click, Axis };
  Kind kind = Kind::TouchDown;
  double time = 0.0;  // unscaled seconds since the runtime started
  int fingerId = 0;
  glm::vec2 from{0.0f};   // touch position, or the start of a drag (pixels, origin bottom-left)
  glm::vec2 to{0.0f};     // the end of a drag
  float duration = 0.0f;  // drag length in seconds
  std::string buttonName; // Click: the GameObject (active, found by name) holding the button
  float axis = 0.0f;
};

class InputScript : public RuntimeSystem, private InputFeeder {
 public:
  explicit InputScript(Runtime& runtime);
  // The runtime's script, made (and hooked to its Input) on first use.
  static InputScript& Of(Runtime& runtime);

  void Add(InputCommand command);
  InputScript& TouchDown(double time, glm::vec2 pos, int fingerId = 0);
  InputScript& TouchMove(double time, glm::vec2 pos, int fingerId = 0);
  InputScript& TouchUp(double time, glm::vec2 pos, int fingerId = 0);
  // Down at `from` at `time`, a move every frame along the straight line, up at `to` once the
  // duration has passed (at the earliest the frame after the down).
  InputScript& Drag(double time, glm::vec2 from, glm::vec2 to, float duration, int fingerId = 0);
  // Down at the centre of the named object's screen rect at `time`, up there the next frame. A name
  // that finds no active object with a RectTransform is logged as an error and counted.
  InputScript& Click(double time, std::string buttonName, int fingerId = 0);
  InputScript& Axis(double time, float value);

  // Nothing waiting and nothing in progress.
  bool idle() const { return pending_.empty() && active_.empty(); }
  std::size_t pendingCount() const { return pending_.size() + active_.size(); }
  int missedClicks() const { return missedClicks_; }

 private:
  void Feed(Runtime& runtime, Input& input) override;
  void Start(const InputCommand& c, Runtime& runtime, Input& input, double now);

  struct Active {
    InputCommand command;
    double startedAt = 0.0;
    glm::vec2 position{0.0f};
  };

  std::vector<InputCommand> pending_;  // sorted by time, stable
  std::vector<InputCommand> due_;      // scratch for the commands starting this frame
  std::vector<Active> active_;         // drags and clicks between their down and up
  int missedClicks_ = 0;
};

}  // namespace sr
