// Animator: the named state a model's procedural motion follows ("Idle", "Walk" ...). A trigger
// moves it to the state of the same name; the motion code reads state() and stateTime().
// Guarantees: every SetTrigger is recorded in triggers() (the last kTriggerHistory of them, in
// order) whatever the animator's state; the state changes only while the animator is active and
// enabled (a disabled or hidden animator ignores triggers, as a stopped animation graph would) and
// goes back to defaultState each time it is enabled again. stateTime counts game seconds in the
// current state; a trigger for the state it is already in keeps the count, so a repeated "Walk"
// does not restart the stride.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace sr {

class Animator : public Component {
 public:
  Animator() { triggers_.reserve(kTriggerHistory); }  // the history never grows during play

  std::string defaultState = "Idle";  // set on the template

  void SetTrigger(std::string_view name);
  const std::string& state() const { return state_.empty() ? defaultState : state_; }  // defaultState until it first wakes
  double stateTime() const { return stateTime_; }
  bool IsInState(std::string_view name) const { return state_ == name; }

  // Accepted or not; tests read this.
  static constexpr std::size_t kTriggerHistory = 32;
  // The most recent triggers set (at most kTriggerHistory), oldest first.
  const std::vector<std::string>& triggers() const { return triggers_; }
  void ClearTriggers() { triggers_.clear(); }

  void OnEnable() override;
  void Update() override;

 private:
  std::string state_;
  double stateTime_ = 0.0;  // adds up for as long as the state lasts
  std::vector<std::string> triggers_;
};

}  // namespace sr
