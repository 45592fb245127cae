// Recording providers: answers go to the oldest open request, as a real network would answer them.
#include "engine/services/recording_services.h"

#include <algorithm>

namespace sr {

// ---------------------------------------------------------------- ads

void RecordingAdNetwork::Initialize(std::function<void(std::vector<AdapterStatus>)> onComplete) {
  calls.push_back("Initialize");
  // Holds one callback: a second Initialize before CompleteInitialize replaces the first, which
  // then never runs.
  onInitialized_ = std::move(onComplete);
}

std::shared_ptr<BannerView> RecordingAdNetwork::CreateBannerView(std::string_view adUnitId) {
  calls.push_back("CreateBannerView " + std::string(adUnitId));
  // Only the newest banner is kept here; an earlier one lives on only while its caller holds it.
  banner = std::make_shared<RecordingBannerView>(std::string(adUnitId));
  return banner;
}

void RecordingAdNetwork::Load(AdFormat format, std::string_view adUnitId, const AdRequest&, AdLoadCallback onLoaded) {
  calls.push_back(std::string("Load ") + FormatName(format) + " " + std::string(adUnitId));
  loads.push_back({format, std::string(adUnitId), std::move(onLoaded)});
}

int RecordingAdNetwork::AddAppStateListener(std::function<void(AppState)> listener) {
  calls.push_back("AddAppStateListener");
  // Ids are counted up from 1 and not reused after a removal, so an old id cannot remove a newer
  // listener.
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void RecordingAdNetwork::RemoveAppStateListener(int id) {
  calls.push_back("RemoveAppStateListener");
  listeners_.erase(id);
}

void RecordingAdNetwork::CompleteInitialize(std::vector<AdapterStatus> adapters) {
  // The callback moves to a local first, so it may call Initialize again without overwriting the
  // function that is running.
  if (auto cb = std::move(onInitialized_)) cb(std::move(adapters));
}

// Moves the oldest open load of this ad unit into `out`, or returns false and leaves `out` alone.
// With loads A, B, A, taking A leaves B, A. The entry is gone before the caller runs its callback,
// so a callback that calls Load again can grow `loads` safely and its new request stays open.
bool RecordingAdNetwork::TakeLoad(std::string_view adUnitId, PendingLoad& out) {
  auto it = std::find_if(loads.begin(), loads.end(), [&](const PendingLoad& l) { return l.adUnitId == adUnitId; });
  if (it == loads.end()) return false;
  out = std::move(*it);
  loads.erase(it);
  return true;
}

std::shared_ptr<RecordingFullScreenAd> RecordingAdNetwork::CompleteLoad(std::string_view adUnitId,
                                                                        std::optional<std::string> response) {
  PendingLoad load;
  if (!TakeLoad(adUnitId, load)) return nullptr;
  auto ad = std::make_shared<RecordingFullScreenAd>(load.format, load.adUnitId, std::move(response));
  // The game and the test share this one ad, so the test can drive its Open, Reward and Close
  // afterwards.
  load.callback(ad, std::nullopt);
  return ad;
}

bool RecordingAdNetwork::FailLoad(std::string_view adUnitId, AdError error) {
  PendingLoad load;
  if (!TakeLoad(adUnitId, load)) return false;
  load.callback(nullptr, std::move(error));
  return true;
}

bool RecordingAdNetwork::CompleteLoadWithNothing(std::string_view adUnitId) {
  PendingLoad load;
  if (!TakeLoad(adUnitId, load)) return false;
  // Neither ad nor error: the network fault that AdLoadCallback allows for.
  load.callback(nullptr, std::nullopt);
  return true;
}

void RecordingAdNetwork::SetAppState(AppState state) {
  // Iterates over a copy because a listener may add or remove listeners. One removed during the
  // round is still called in it, and one added waits for the next change.
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn(state);
}

int RecordingAdNetwork::OpenLoads(std::string_view adUnitId) const {
  return static_cast<int>(std::count_if(loads.begin(), loads.end(), [&](const PendingLoad& l) { return l.adUnitId == adUnitId; }));
}

// ---------------------------------------------------------------- consent

void RecordingConsent::Update(const ConsentRequestParameters& request,
                              std::function<void(std::optional<FormError>)> onUpdated) {
  requests.push_back(request);
  onUpdated_ = std::move(onUpdated);
}

void RecordingConsent::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
  formLoads_.push_back(std::move(onLoaded));
}

void RecordingConsent::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed) {
  ++privacyFormShows;
  // Answered inside the call, with no error, so the handler has run before this returns.
  if (onDismissed) onDismissed(std::nullopt);
}

void RecordingConsent::CompleteUpdate(std::optional<FormError> error) {
  if (auto cb = std::move(onUpdated_)) cb(std::move(error));
}

std::shared_ptr<RecordingConsentForm> RecordingConsent::CompleteLoadForm(std::optional<FormError> error) {
  if (formLoads_.empty()) return nullptr;
  auto cb = std::move(formLoads_.front());
  // Dequeued before the callback runs, so a form load requested from inside it joins the queue as
  // a new one.
  formLoads_.erase(formLoads_.begin());
  if (error) {
    cb(nullptr, std::move(error));
    // Null also means no load was open, so the return value alone does not tell the two apart.
    return nullptr;
  }
  auto form = std::make_shared<RecordingConsentForm>();
  forms.push_back(form);
  cb(form, std::nullopt);
  return form;
}

// ---------------------------------------------------------------- analytics

void RecordingEventAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
  std::lock_guard lock(mutex_);
  ++checks_;
  // Open checks add up, and CompleteCheck answers them together.
  openChecks_.push_back(std::move(onDone));
}

void RecordingEventAnalytics::InitializeDefaultApp() {
  std::lock_guard lock(mutex_);
  ++appInits_;
}

void RecordingEventAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  collection_ = enabled;
}

void RecordingEventAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  std::lock_guard lock(mutex_);
  events_.push_back({std::string(name), parameters});
}

void RecordingEventAnalytics::CompleteCheck(DependencyStatus status) {
  std::vector<std::function<void(DependencyStatus)>> run;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock and run outside it: the mutex is not recursive, so a callback
    // that calls LogEvent would otherwise lock it twice. A check opened by a callback waits for
    // the next CompleteCheck.
    run.swap(openChecks_);
  }
  for (auto& cb : run) cb(status);
}

// Returns a copy, since a reference would be read after the lock is released, while another thread
// may be logging.
std::vector<RecordingEventAnalytics::Logged> RecordingEventAnalytics::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}
int RecordingEventAnalytics::checks() const {
  std::lock_guard lock(mutex_);
  return checks_;
}
int RecordingEventAnalytics::appInitializations() const {
  std::lock_guard lock(mutex_);
  return appInits_;
}
bool RecordingEventAnalytics::collectionEnabled() const {
  std::lock_guard lock(mutex_);
  return collection_;
}

// ---------------------------------------------------------------- remote values

Task RecordingRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
  fetches.push_back(cacheExpiration);
  // A second fetch replaces this task, so CompleteFetch then completes only the newer one.
  openFetch = Task::Pending();
  return openFetch;
}

Task RecordingRemoteConfig::ActivateAsync() {
  ++activations;
  openActivate = Task::Pending();
  return openActivate;
}

std::int64_t RecordingRemoteConfig::GetLong(std::string_view key) const {
  auto it = active_.find(key);
  // A key that is not active reads as 0, even if it has been fetched but not yet activated.
  return it == active_.end() ? 0 : it->second;
}

void RecordingRemoteConfig::CompleteFetch(LastFetchStatus status, std::map<std::string, std::int64_t, std::less<>> values,
                                          WallTime when) {
  info_.lastFetchStatus = status;
  // On any other status `values` and `when` are ignored, and the earlier fetched set and time
  // stay.
  if (status == LastFetchStatus::Success) {
    info_.fetchTime = when;
    fetched_ = std::move(values);
  }
  // Completed last, so whoever reacts to the task finds the new status and values in place.
  openFetch.SetCompleted();
}

void RecordingRemoteConfig::CompleteActivate() {
  // Replaces the whole active set rather than merging: with {a: 1} active and {b: 2} fetched, a
  // then reads 0 and b reads 2. Being a copy, it leaves the fetched set for a later activation.
  active_ = fetched_;
  openActivate.SetCompleted();
}

}  // namespace sr
