// Recording providers for tests: each service interface with every call written down and every
// asynchronous answer given by the test, when the test chooses (load done, load failed, form
// dismissed, fetch finished ...). They never answer by themselves, so a test sees each in-between
// state. The event-analytics fake is safe to call from another thread, as the real one must be.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/ad_network.h"
#include "engine/services/consent.h"
#include "engine/services/design_analytics.h"
#include "engine/services/event_analytics.h"
#include "engine/services/remote_config.h"

namespace sr {

// ---------------------------------------------------------------- ads

class RecordingFullScreenAd final : public FullScreenAd {
 public:
  RecordingFullScreenAd(AdFormat format, std::string adUnitId, std::optional<std::string> response)
      : format_(format), adUnitId_(std::move(adUnitId)), response_(std::move(response)) {}

  AdFormat format() const override { return format_; }
  bool CanShowAd() const override { return canShow && !destroyed; }
  std::optional<std::string> ResponseInfo() const override { return response_; }
  void Show(std::function<void(const AdReward&)> onReward) override {
    ++showCount;
    onReward_ = std::move(onReward);
  }
  void Destroy() override { destroyed = true; }

  // What the user or the network does once it is showing.
  void Open() { if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened(); }
  void Reward(AdReward r = {10.0, "coins"}) { if (onReward_) onReward_(r); }
  void Close() { if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed(); }
  void FailToOpen(AdError e) { if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(e); }

  const std::string& adUnitId() const { return adUnitId_; }
  bool canShow = true;
  bool destroyed = false;
  int showCount = 0;

 private:
  AdFormat format_;
  std::string adUnitId_;
  std::optional<std::string> response_;
  std::function<void(const AdReward&)> onReward_;
};

class RecordingBannerView final : public BannerView {
 public:
  explicit RecordingBannerView(std::string adUnitId) : adUnitId(std::move(adUnitId)) {}
  void LoadAd(const AdRequest&) override { ++loadCount; }
  void Show() override { ++showCount; visible = true; }
  void Hide() override { ++hideCount; visible = false; }
  void Destroy() override { destroyed = true; }
  std::optional<std::string> ResponseInfo() const override { return response; }

  std::string adUnitId;
  std::optional<std::string> response;
  int loadCount = 0, showCount = 0, hideCount = 0;
  bool visible = false, destroyed = false;
};

class RecordingAdNetwork final : public AdNetwork {
 public:
  struct PendingLoad {
    AdFormat format;
    std::string adUnitId;
    AdLoadCallback callback;
  };

  void Initialize(std::function<void(std::vector<AdapterStatus>)> onComplete) override;
  std::shared_ptr<BannerView> CreateBannerView(std::string_view adUnitId) override;
  void Load(AdFormat format, std::string_view adUnitId, const AdRequest& request, AdLoadCallback onLoaded) override;
  int AddAppStateListener(std::function<void(AppState)> listener) override;
  void RemoveAppStateListener(int id) override;

  // Test side. Loads are answered oldest first for their ad unit.
  void CompleteInitialize(std::vector<AdapterStatus> adapters);
  // Hands out an ad for the oldest open load of this ad unit; null if none is open.
  std::shared_ptr<RecordingFullScreenAd> CompleteLoad(std::string_view adUnitId,
                                                      std::optional<std::string> response = "fake-response");
  bool FailLoad(std::string_view adUnitId, AdError error);
  bool CompleteLoadWithNothing(std::string_view adUnitId);
  void SetAppState(AppState state);
  int OpenLoads(std::string_view adUnitId) const;

  std::vector<std::string> calls;  // "Initialize", "CreateBannerView <id>", "Load <id>", ...
  std::vector<PendingLoad> loads;  // still unanswered, in request order
  std::shared_ptr<RecordingBannerView> banner;
  int appStateListeners() const { return static_cast<int>(listeners_.size()); }

 private:
  std::function<void(std::vector<AdapterStatus>)> onInitialized_;
  std::map<int, std::function<void(AppState)>> listeners_;
  int nextListener_ = 0;
  bool TakeLoad(std::string_view adUnitId, PendingLoad& out);
};

// ---------------------------------------------------------------- consent

class RecordingConsentForm final : public ConsentForm {
 public:
  void Show(std::function<void(std::optional<FormError>)> onDismissed) override {
    ++showCount;
    onDismissed_ = std::move(onDismissed);
  }
  void Dismiss(std::optional<FormError> error = std::nullopt) {
    if (auto cb = std::move(onDismissed_)) cb(std::move(error));
  }
  int showCount = 0;

 private:
  std::function<void(std::optional<FormError>)> onDismissed_;
};

class RecordingConsent final : public ConsentInformation {
 public:
  void Update(const ConsentRequestParameters& request, std::function<void(std::optional<FormError>)> onUpdated) override;
  bool IsConsentFormAvailable() const override { return formAvailable; }
  ConsentStatus status() const override { return status_; }
  void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) override;
  void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed) override;

  void SetStatus(ConsentStatus s) { status_ = s; }
  void CompleteUpdate(std::optional<FormError> error = std::nullopt);
  // Answers the oldest open form load: a fresh form, or the error.
  std::shared_ptr<RecordingConsentForm> CompleteLoadForm(std::optional<FormError> error = std::nullopt);
  int openFormLoads() const { return static_cast<int>(formLoads_.size()); }

  bool formAvailable = true;
  std::vector<ConsentRequestParameters> requests;
  std::vector<std::shared_ptr<RecordingConsentForm>> forms;  // every form handed out
  int privacyFormShows = 0;

 private:
  ConsentStatus status_ = ConsentStatus::Unknown;
  std::function<void(std::optional<FormError>)> onUpdated_;
  std::vector<std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>> formLoads_;
};

// ---------------------------------------------------------------- analytics

class RecordingEventAnalytics final : public EventAnalytics {
 public:
  struct Logged {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
  };
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) override;
  void InitializeDefaultApp() override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

  // Finishes every open check with this status, on the calling thread.
  void CompleteCheck(DependencyStatus status);
  std::vector<Logged> events() const;
  int checks() const;
  int appInitializations() const;
  bool collectionEnabled() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void(DependencyStatus)>> openChecks_;
  std::vector<Logged> events_;
  int checks_ = 0;
  int appInits_ = 0;
  bool collection_ = false;
};

class RecordingDesignAnalytics final : public DesignAnalytics {
 public:
  struct Logged {
    std::string name;
    float value;
  };
  void Initialize() override { ++initializations; }
  void NewDesignEvent(std::string_view eventName, float value) override {
    events.push_back({std::string(eventName), value});
  }
  int initializations = 0;
  std::vector<Logged> events;
};

// ---------------------------------------------------------------- remote values

class RecordingRemoteConfig final : public RemoteConfig {
 public:
  Task FetchAsync(std::chrono::seconds cacheExpiration) override;
  ConfigInfo Info() const override { return info_; }
  Task ActivateAsync() override;
  std::int64_t GetLong(std::string_view key) const override;

  // Ends the open fetch. On Success the values become the fetched set (not yet active).
  void CompleteFetch(LastFetchStatus status, std::map<std::string, std::int64_t, std::less<>> values = {},
                     WallTime when = WallTime(std::chrono::hours(24 * 365 * 50)));
  void CompleteActivate();

  std::vector<std::chrono::seconds> fetches;  // cache expiration of every fetch asked for
  int activations = 0;
  Task openFetch = Task::Completed();
  Task openActivate = Task::Completed();

 private:
  ConfigInfo info_;
  std::map<std::string, std::int64_t, std::less<>> fetched_, active_;
};

}  // namespace sr
