// A runtime with recording providers behind the service components, a settable wall clock and a
// memory store behind PP. Providers answer only when a test tells them to; the answers reach the
// components at the start of the next frame, as they would from a provider thread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/recording_services.h"
#include "engine/services/services.h"
#include "engine/services/wall_clock.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"

namespace gametest {

class ServicesTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  sr::MemoryKeyValueStore store;
  sr::Runtime rt{3};
  sr::Services& services = rt.GetOrAddSystem<sr::Services>();
  sr::RecordingAdNetwork& ads = services.SetAds(std::make_unique<sr::RecordingAdNetwork>());
  sr::RecordingConsent& consent = services.SetConsent(std::make_unique<sr::RecordingConsent>());
  sr::RecordingEventAnalytics& events = services.SetEventAnalytics(std::make_unique<sr::RecordingEventAnalytics>());
  sr::RecordingDesignAnalytics& design = services.SetDesignAnalytics(std::make_unique<sr::RecordingDesignAnalytics>());
  sr::RecordingRemoteConfig& remote = services.SetRemoteConfig(std::make_unique<sr::RecordingRemoteConfig>());
  sr::ManualWallClock& clock = services.SetClock(std::make_unique<sr::ManualWallClock>());
  sr::LogCapture log;

  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }

  void Steps(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Step(kFrame);
  }
  // Every line logged since the last call, "E " marking the error lines.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& l : log.Lines()) out.push_back((l.level == sr::LogLevel::Error ? "E " : "") + l.text);
    log.Clear();
    return out;
  }
};

}  // namespace gametest
