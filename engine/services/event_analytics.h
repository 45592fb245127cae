// EventAnalytics: named events with named string parameters, behind a dependency check.
// Threading: every method is safe to call from any thread, and none blocks on the network or the
// disk for long: the game calls LogEvent on the main thread inside a frame, and the dependency
// check's continuation calls SetAnalyticsCollectionEnabled and LogEvent from whichever thread
// completed the check. Delivery (storage, upload, consent) is the provider's own business.
// Ownership: the provider copies everything it is given; nothing is borrowed past the call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus s);

struct AnalyticsParameter {
  std::string name;
  std::string value;
};

class EventAnalytics {
 public:
  // The service's own predefined login event; sent without parameters.
  static constexpr std::string_view EventLogin = "login";

  virtual ~EventAnalytics() = default;

  // Checks, and repairs where it can, what the service needs; onDone may run on any thread.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) = 0;
  // The service's default application instance exists once this returns.
  virtual void InitializeDefaultApp() = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace sr
