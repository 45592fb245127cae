// GameState: the states a level moves through, asked for through Game_Controller::changeGameState.
// The values are fixed (0..5): they are stored and compared as 32-bit integers, and a value outside
// this set is recorded by the controller but acted on by nobody.
#pragma once

#include <cstdint>

namespace game {

enum class GameState : std::int32_t {
  Home = 0,
  WallSmashing = 1,
  MissionStart = 2,
  MissionPass = 3,
  MissionFail = 4,
  NewSkin = 5,
};

}  // namespace game
