// Animator: the named state a model's procedural motion follows ("Idle", "Walk" ...). A trigger
// moves it to the state of the same name; the motion code reads state() and stateTime().
// Guarantees: every SetTrigger is recorded in triggers() (the last kTriggerHistory of them, in
// order) whatever the animator's state; the state changes only while the animator is active and
// enabled (a disabled or hidden animator ignores triggers, as a stopped animation graph would) and
// goes back to defaultState each time it is enabled again. stateTime is the game time since the
// current state began (or the animator was last enabled), held while it is disabled; a trigger for
// the state it is already in keeps the count, so a repeated "Walk" does not restart the stride. It
// is read off the game clock rather than added up, so an animator costs nothing per frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/time.h"

namespace sr {

class Animator : public Component {
 public:
  Animator() { triggers_.reserve(kTriggerHistory); }  // the history never grows during play

  std::string defaultState = "Idle";  // set on the template

  void SetTrigger(std::string_view name);
  const std::string& state() const { return state_.empty() ? defaultState : state_; }  // defaultState until it first wakes
  double stateTime() const { return counting_ ? time().time - since_ : held_; }
  bool IsInState(std::string_view name) const { return state_ == name; }

  // Accepted or not; tests read this.
  static constexpr std::size_t kTriggerHistory = 32;
  // The most recent triggers set (at most kTriggerHistory), oldest first.
  const std::vector<std::string>& triggers() const { return triggers_; }
  void ClearTriggers() { triggers_.clear(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string state_;
  bool counting_ = false;  // enabled: the time in the state is the game clock's since since_
  double since_ = 0.0;
  double held_ = 0.0;  // the time in the state when it was last disabled
  std::vector<std::string> triggers_;
};

}  // namespace sr
