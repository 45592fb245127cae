// VirtualCamera: joins its runtime's list of rigs when it wakes and leaves it when destroyed.
#include "engine/render/camera.h"

#include <algorithm>

namespace sr {

void VirtualCamera::Awake() { runtime().GetOrAddSystem<VirtualCameras>().Add(*this); }

void VirtualCamera::OnDestroy() {
  if (VirtualCameras* rigs = runtime().GetSystem<VirtualCameras>()) rigs->Remove(*this);
}

}  // namespace sr
