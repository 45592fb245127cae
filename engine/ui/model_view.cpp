// ModelView: the view's camera from its stage, and the runtime's list of awake views.
#include "engine/ui/model_view.h"

#include <algorithm>

namespace sr {

glm::vec3 ModelView::CameraPosition() const {
  const Transform* s = stage.Get();
  return s ? s->position() + s->rotation() * cameraOffset : cameraOffset;
}

glm::vec3 ModelView::CameraTarget() const {
  const Transform* s = stage.Get();
  return s ? s->position() + s->rotation() * lookAt : lookAt;
}

glm::vec3 ModelView::CameraUp() const {
  const Transform* s = stage.Get();
  return s ? s->up() : glm::vec3(0.0f, 1.0f, 0.0f);
}

void ModelView::Awake() { runtime().GetOrAddSystem<ModelViews>().Add(*this); }

void ModelView::OnDestroy() {
  if (ModelViews* views = runtime().GetSystem<ModelViews>()) views->Remove(*this);
}

void ModelViews::Add(ModelView& view) {
  std::erase_if(views_, [](const Ref<ModelView>& v) { return !v; });
  if (std::find(views_.begin(), views_.end(), &view) == views_.end()) views_.emplace_back(view);
}

void ModelViews::Remove(const ModelView& view) {
  std::erase_if(views_, [&view](const Ref<ModelView>& v) { return !v || v.Get() == &view; });
}

}  // namespace sr
