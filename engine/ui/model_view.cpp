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

}  // namespace sr
