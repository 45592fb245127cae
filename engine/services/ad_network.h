// AdNetwork: what the game asks of an advertising provider: start-up with adapter states, a banner
// view, and loads of interstitial, rewarded and app-open ads, plus the app's background/foreground
// notifier.
// Threading: a provider may call any callback and handler from any thread. The game's ad manager
// brings every one of them to the main thread (MainThreadQueue) before it touches game state; a
// provider must therefore never expect a handler to have run by the time it returns.
// Ownership: the provider owns its ads; the game holds loaded ads through shared_ptr and calls
// Destroy() when done, after which the provider raises nothing more for that ad. Handlers are
// plain fields the game sets once, right after the ad is handed over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

// The format's name as it appears in logs and node names ("Banner", "Interstitial", ...); "?" for a
// value outside the enum.
constexpr const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "Banner";
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::AppOpen: return "AppOpen";
  }
  return "?";
}

// Load and show failures. The game logs ToString() after its own message.
struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }
};

// Revenue of one impression as the network reports it.
struct AdValue {
  std::int64_t value = 0;  // micros of the currency
  std::string currencyCode;
};

struct AdReward {
  double amount = 0.0;
  std::string type;
};

// Targeting of one load; the game sends an empty one.
struct AdRequest {
  std::vector<std::string> keywords;
};

enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdapterStatus {
  std::string className;
  AdapterState state = AdapterState::NotReady;
};

enum class AppState { Background = 0, Foreground = 1 };
inline std::string_view AppStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

// Handlers every ad format shares.
struct AdHandlers {
  std::function<void(const AdValue&)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
};

// An interstitial, rewarded or app-open ad that has loaded.
class FullScreenAd : public AdHandlers {
 public:
  virtual ~FullScreenAd() = default;
  virtual AdFormat format() const = 0;
  // Whether showing it now would work (not yet shown, not expired on the network's side).
  virtual bool CanShowAd() const = 0;
  // The network's description of the load; nullopt when it gave none.
  virtual std::optional<std::string> ResponseInfo() const = 0;
  // Opens it. onReward is used by rewarded ads only and is raised at most once per ad.
  virtual void Show(std::function<void(const AdReward&)> onReward = {}) = 0;
  virtual void Destroy() = 0;

  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

// The bottom banner strip.
class BannerView : public AdHandlers {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual std::optional<std::string> ResponseInfo() const = 0;

  std::function<void()> OnBannerAdLoaded;
  // The error is empty when the network gave none.
  std::function<void(const std::optional<AdError>&)> OnBannerAdLoadFailed;
};

// Exactly one of ad and error is normally set; both empty is a network fault the game reports.
using AdLoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Starts the network; onComplete gets the adapters in the network's own order.
  virtual void Initialize(std::function<void(std::vector<AdapterStatus>)> onComplete) = 0;

  // An anchored adaptive banner at full screen width, at the bottom of the screen.
  virtual std::shared_ptr<BannerView> CreateBannerView(std::string_view adUnitId) = 0;
  // Loads one ad of an interstitial, rewarded or app-open format.
  virtual void Load(AdFormat format, std::string_view adUnitId, const AdRequest& request,
                    AdLoadCallback onLoaded) = 0;

  // The app's background/foreground changes. Returns an id for RemoveAppStateListener.
  virtual int AddAppStateListener(std::function<void(AppState)> listener) = 0;
  virtual void RemoveAppStateListener(int id) = 0;
};

}  // namespace sr
