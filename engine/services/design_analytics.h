// DesignAnalytics: design events, each a name and one number.
// Threading: called on the main thread only; a provider that stores or sends on a worker copies the
// event and returns at once, never blocking a frame.
// Ownership: nothing is borrowed past the call.
#pragma once

#include <string_view>

namespace sr {

class DesignAnalytics {
 public:
  virtual ~DesignAnalytics() = default;
  // Starts the service; the game calls it once per run, before the first event.
  virtual void Initialize() = 0;
  virtual void NewDesignEvent(std::string_view eventName, float value) = 0;
};

}  // namespace sr
