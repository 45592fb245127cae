// A headless demo of the runtime: a little squad of objects marching while timers tick.
#include <cstdio>

#include "app/commands.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace sr::app {

namespace {
// Movement is scaled by the length of the step, so the distance follows game time, not the number
// of frames, and a zero-length step moves nothing.
class Marcher : public Component {
 public:
  float speed = 2.0f;
  void Update() override { transform().localPosition.z += speed * time().deltaTime; }
};
}  // namespace

int RunDemo(const GlobalOptions& global, const DemoOptions& options) {
  Runtime runtime(global.seed);
  runtime.RegisterScene(0, "Demo", [](Runtime& rt) {
    for (int i = 0; i < 4; ++i) {
      GameObject& go = rt.CreateGameObject("Insect_" + std::to_string(i));
      // Indices 0 to 3 give x from -1.5 to 1.5, a row centred on zero.
      go.transform().localPosition.x = static_cast<float>(i) - 1.5f;
      go.AddComponent<Marcher>().speed = 2.0f + static_cast<float>(i) * 0.5f;
    }
  });
  runtime.LoadScene(0);
  // A zero-length step carries out the pending load, so the four objects exist before the timer is
  // set and none has moved yet.
  runtime.Step(0.0f);
  int seconds = 0;
  runtime.timers().RepeatingCall(1.0f, 1.0f, [&] { ++seconds; });
  // The fraction is cut off: 0.99 seconds gives 59 frames.
  const int frames = static_cast<int>(options.seconds * 60.0f);
  for (int f = 0; f < frames; ++f) runtime.Step(1.0f / 60.0f);
  std::printf("demo: ran %d frames headless (%d game seconds); the squad marched:\n", frames, seconds);
  for (const auto& o : runtime.objects())
    std::printf("  %s at z = %.2f\n", o->name.c_str(), static_cast<double>(o->transform().position().z));
  return 0;
}

}  // namespace sr::app
