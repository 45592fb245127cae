// Which service providers a run uses, from the command line over assets/config/services.json, and
// their installation into the runtime before the first scene is built.
// Guarantees: with services off the game runs without any service component (as if the networks
// were absent); a bad setting gets one error line and its default; nothing here blocks on a network.
#pragma once

#include <string>

#include "app/commands.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"

namespace sr::app {

// `onByDefault`: whether "--services default" means on (the window) or off (the bot, screenshots).
void InstallServices(Runtime& runtime, KeyValueStore& store, const GlobalOptions& global, bool onByDefault);

}  // namespace sr::app
