// VirtualCamera: joins its runtime's list of rigs when it wakes and leaves it when destroyed.
#include "engine/render/camera.h"

#include <algorithm>

namespace sr {

void VirtualCamera::Awake() { runtime().GetOrAddSystem<VirtualCameras>().Add(*this); }

void VirtualCamera::OnDestroy() {
  if (VirtualCameras* rigs = runtime().GetSystem<VirtualCameras>()) rigs->Remove(*this);
}

void VirtualCameras::Add(VirtualCamera& rig) {
  std::erase_if(rigs_, [](const Ref<VirtualCamera>& r) { return !r; });
  if (std::find(rigs_.begin(), rigs_.end(), &rig) == rigs_.end()) rigs_.emplace_back(rig);
}

void VirtualCameras::Remove(const VirtualCamera& rig) {
  std::erase_if(rigs_, [&rig](const Ref<VirtualCamera>& r) { return !r || r.Get() == &rig; });
}

}  // namespace sr
