// The service components of the first scene, made only for the providers this run has: the ad
// manager with its app-open cover, the ad network start-up and the consent request on one object
// that survives scene loads; both analytics components; the remote-values reader.
#pragma once

#include "engine/core/runtime.h"

namespace content {

inline constexpr const char* kAppOpenPanel = "AppOpenPanel";

void BuildServices(sr::Runtime& rt);

}  // namespace content
