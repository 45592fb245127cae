// Which service providers a run uses, from the command line over assets/config/services.json, and
// their installation into the runtime before the first scene is built.
// Guarantees: with services off the game runs without any service component (as if the networks
// were absent); a bad setting gets one error line and its default; nothing here blocks on a network.
#pragma once

#include <string>

#include "app/commands.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "platform/services/services_config.h"

namespace sr::app {

// The built-in ad network and its consent dialog. `onByDefault`: whether "--ads default" means on
// (the window) or off (the bot, screenshots).
void InstallAdServices(Runtime& runtime, KeyValueStore& store, const ServicesConfig& config, const GlobalOptions& global,
                       bool onByDefault);

}  // namespace sr::app
