// Main_Canvas_Controller: subscriptions and the four-panel switch.
#include "game/ui/main_canvas_controller.h"

#include "game/core/game_controller.h"

namespace game {

void Main_Canvas_Controller::Start() {
  Game_Controller* gc = Game_Controller::Instance;
  // With no game controller this subscribes to nothing, and no game event will then switch the
  // panels.
  if (!gc) return;
  gc->OnHome.Add(this, [this] { OnHome(); });
  gc->OnMissionStart.Add(this, [this] { OnMissionStart(); });
  gc->OnMissionFail.Add(this, [this] { OnMissionFail(); });
  gc->OnMissionPass.Add(this, [this] { OnMissionPass(); });
}

// Sets all four panels on every call, so the previous screen need not be remembered; pass comes
// before fail here.
void Main_Canvas_Controller::ActivatePanel(bool Home, bool Gameplay, bool MissionPass, bool MissionFail) {
  SetActive(Panel_Home, Home);
  SetActive(Panel_Gameplay, Gameplay);
  SetActive(Panel_MissionPassed, MissionPass);
  SetActive(Panel_MissionFail, MissionFail);
}

}  // namespace game
