// BuiltInAdNetwork: AdLoadClock, a runtime system, answers loads when the unscaled clock reaches
// them; AdDirector, a component of its own that
// survives scene loads, draws and runs what is on screen (the banner strip, the one full-screen ad)
// on the main thread and watches the app's background/foreground state.
#include "platform/services/builtin_ad_network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>

#include "engine/core/app_events.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/services/services.h"
#include "engine/services/overlay_names.h"
#include "engine/ui/screen_insets.h"
#include "platform/services/overlay_kit.h"

namespace sr {

namespace {

// Invented products for the house ads.
struct Creative {
  // This text shares a static table with the drawing code; the line breaks inside the taglines are
  // part of the layout of the card.
  const char* name;
  const char* tagline;
  glm::vec4 color;
};
constexpr Creative kCreatives[] = {
    {"BEETLE BAKERY", "Fresh crumbs,\ndelivered by ants.", {0.95f, 0.45f, 0.20f, 1.0f}},
    {"MOTH & MOON", "Night lamps\nfor every wing.", {0.35f, 0.30f, 0.85f, 1.0f}},
    {"SNAIL MAIL+", "Slow. Steady.\nGuaranteed.", {0.15f, 0.65f, 0.55f, 1.0f}},
};

}  // namespace

// ---------------------------------------------------------------- ads

class BuiltInAd final : public FullScreenAd, public std::enable_shared_from_this<BuiltInAd> {
 public:
  // The response text is built once here, for example "BuiltInAdapter Rewarded #3", so
  // ResponseInfo gives the same answer before, during and after showing.
  BuiltInAd(BuiltInAdNetwork& network, AdFormat format, std::uint64_t serial)
      : network_(network), format_(format), serial_(serial),
        response_(std::string("BuiltInAdapter ") + FormatName(format) + " #" + std::to_string(serial)) {}

  AdFormat format() const override { return format_; }
  // An ad is good for one showing: either flag makes this false for good, and Show tests it before
  // anything else.
  bool CanShowAd() const override { return !shown_ && !destroyed_; }
  std::optional<std::string> ResponseInfo() const override { return response_; }
  void Show(std::function<void(const AdReward&)> onReward) override;
  // Only raises the flag, so a later Show is refused. Taking an open overlay down is the job of
  // the director's Close.
  void Destroy() override { destroyed_ = true; }

  // Numbered from 1 by the network's successful loads. The director derives the creative and the
  // paid value from it, so equal load sequences give equal ads.
  std::uint64_t serial() const { return serial_; }

 private:
  BuiltInAdNetwork& network_;
  AdFormat format_;
  std::uint64_t serial_;
  std::string response_;
  // Atomic, so CanShowAd can be read on one thread while another sets the flag.
  std::atomic<bool> shown_{false};
  std::atomic<bool> destroyed_{false};
};

// Holds state only; the director polls ShowsNow in every Update and draws the strip. Show and a
// load's answer may therefore come in either order. Instances must live in a shared_ptr, as
// CreateBannerView makes them, because Show calls shared_from_this.
class BuiltInBanner final : public BannerView, public std::enable_shared_from_this<BuiltInBanner> {
 public:
  explicit BuiltInBanner(BuiltInAdNetwork& network) : network_(network) {}

  void LoadAd(const AdRequest&) override;
  void Show() override;
  void Hide() override { visible_ = false; }
  // Final: Show returns early from now on, and the director's next SyncBanner hides the strip and
  // gives its space back.
  void Destroy() override {
    destroyed_ = true;
    visible_ = false;
  }
  std::optional<std::string> ResponseInfo() const override {
    if (!loaded_) return std::nullopt;
    return std::string("BuiltInAdapter Banner");
  }

  bool ShowsNow() const { return visible_ && loaded_ && !destroyed_; }
  // Kept on the banner and not on the strip, so hiding and showing the same banner counts one
  // impression, while a new banner starts afresh.
  bool impressionCounted = false;

 private:
  BuiltInAdNetwork& network_;
  // Goes from false to true and never back, so a failed reload leaves an already loaded banner on
  // screen.
  std::atomic<bool> loaded_{false};
  bool visible_ = false;
  bool destroyed_ = false;
};

// ---------------------------------------------------------------- director

class AdDirector final : public Component {
 public:
  // Director() sets this right after AddComponent. The code below uses it without a null check, so
  // it must be set before the first Update.
  BuiltInAdNetwork* network = nullptr;

  // Only parks the ad and its reward handler; Update opens it once no other ad is shown and no
  // finger is down. The shared_ptr keeps the ad alive even if the game drops its own.
  void Present(std::shared_ptr<BuiltInAd> ad, std::function<void(const AdReward&)> onReward) {
    pending_ = std::move(ad);
    pendingReward_ = std::move(onReward);
  }
  void SetBanner(std::shared_ptr<BuiltInBanner> banner) { banner_ = std::move(banner); }
  std::string Showing() const { return shown_ ? FormatName(shown_->format()) : ""; }

  // The order matters: an ad opened here gets its first Tick in the same frame, and the banner is
  // synced last, after any handler has changed it. Unscaled time keeps the countdown running while
  // the game's time scale is zero.
  void Update() override {
    WatchAppState();
    if (pending_ && !shown_ && !FingerDown()) Open();
    if (shown_) Tick(time().unscaledDeltaTime);
    SyncBanner();
  }

  void OnDestroy() override {
    // Gives the strip's space back to the layout. GetSystem is used so that teardown does not
    // create the system just to clear it.
    if (auto* insets = runtime().GetSystem<ScreenInsets>()) insets->bottom = 0.0f;
  }

 private:
  bool FingerDown() const {
    const Input* input = runtime().GetSystem<Input>();
    // Without an input system there is nothing to wait for, so a pending ad opens at once.
    if (!input) return false;
    for (int i = 0; i < input->touchCount(); ++i) {
      const TouchPhase p = input->GetTouch(i).phase;
      // A touch that ended or was canceled in this frame already counts as released.
      if (p != TouchPhase::Ended && p != TouchPhase::Canceled) return true;
    }
    return false;
  }

  void WatchAppState() {
    const AppEvents* events = runtime().GetSystem<AppEvents>();
    const bool paused = events && events->paused();
    // Listeners hear changes only. paused_ starts as false, so a start in the foreground sends
    // nothing, and a long stay in the background is reported once.
    if (paused == paused_) return;
    paused_ = paused;
    network->NotifyAppState(paused ? AppState::Background : AppState::Foreground);
  }

  void Open() {
    // Moves the waiting ad and its handler into the shown slot and resets the countdown before
    // Build, because Build reads shown_ and ends with a Tick. The game's handlers run last, when
    // the overlay already exists.
    shown_ = std::move(pending_);
    reward_ = std::move(pendingReward_);
    pending_.reset();
    elapsed_ = 0.0f;
    rewarded_ = false;
    Build();
    // Opened, then counted: the order a real network reports them in.
    if (shown_->OnAdFullScreenContentOpened) shown_->OnAdFullScreenContentOpened();
    if (shown_->OnAdImpressionRecorded) shown_->OnAdImpressionRecorded();
    // The value repeats every seven serials: serial 1 pays 1500 + 250 = 1750, serial 6 pays 3000,
    // serial 7 is back at 1500.
    if (shown_->OnAdPaid) shown_->OnAdPaid(AdValue{static_cast<std::int64_t>(1500 + 250 * (shown_->serial() % 7)), "USD"});
  }

  // Needs shown_ to be set. Creates the whole overlay under one root, so Close can remove it with
  // a single Destroy, and keeps handles to just the parts that Tick changes.
  void Build() {
    Runtime& rt = runtime();
    using namespace overlay;
    // Serials walk through the table in turn: with three creatives, serial 1 takes index 1, serial
    // 2 index 2 and serial 3 index 0. Adding an entry needs no change here.
    const Creative& c = kCreatives[shown_->serial() % std::size(kCreatives)];
    const AdFormat f = shown_->format();
    auto& root = Root(rt, std::string("Ad_") + FormatName(f), BuiltInAdNetwork::kFullScreenOrder, false);
    root_ = &root;
    // Nothing below can be touched. The app-open ad lets the game's cover show through: the player
    // sees the game is right there.
    const float shade = f == AdFormat::AppOpen ? 0.72f : 1.0f;
    Fill(rt, root, "Ad_Backdrop", {0.04f, 0.04f, 0.06f, shade}, true);
    AdBadge(rt, root, {0.0f, 1.0f}, {110, -90}, 72);
    auto& who = Label(rt, root, "Ad_Sponsor", "Advertisement", 40, {0.85f, 0.85f, 0.9f, 1.0f}, {0.0f, 1.0f}, {420, -90},
                      {420, 72});
    who.alignment = TextAlignment::MiddleLeft;

    // The creative: a product card with its own call to action.
    // The app-open ad is a lower sheet, so the game's cover stays in view above it.
    const bool sheet = f == AdFormat::AppOpen;
    auto& card = Box(rt, root, "Ad_Card", c.color, {0.5f, 0.5f}, sheet ? glm::vec2(0, -330) : glm::vec2(0, -40),
                     sheet ? glm::vec2(900, 760) : glm::vec2(900, 1150), 60).gameObject();
    if (!sheet) {
      Box(rt, card, "Ad_Art", {1.0f, 1.0f, 1.0f, 0.25f}, {0.5f, 1.0f}, {0, -300}, {420, 420}, 0, ImageShape::Circle);
      Box(rt, card, "Ad_Art_Core", {1.0f, 1.0f, 1.0f, 0.85f}, {0.5f, 1.0f}, {0, -300}, {220, 220}, 0,
          ImageShape::Circle);
    }
    Label(rt, card, "Ad_Product", c.name, 96, kWhite, {0.5f, 0.5f}, {0, sheet ? 200.0f : 20.0f}, {880, 130});
    Label(rt, card, "Ad_Tagline", c.tagline, 58, kWhite, {0.5f, 0.5f}, {0, sheet ? 30.0f : -150.0f}, {880, 180});
    // The label takes the card's colour at 60 percent, so a red of 0.95 becomes 0.57; the factor
    // of 1 for alpha keeps it opaque.
    auto& learn = FlatButton(rt, card, overlay_names::AdLearnMore, "LEARN MORE", kWhite, c.color * glm::vec4(0.6f, 0.6f, 0.6f, 1.0f),
                             {0.5f, 0.0f}, {0, 130}, {560, 130}, 56);
    learn.onClick.Add(*this, [this] {
      // A click is only reported; the ad stays open and its countdown goes on. Close empties
      // shown_, hence the test.
      if (shown_ && shown_->OnAdClicked) shown_->OnAdClicked();
    });

    // The way back: a countdown in the corner that turns into the close button.
    status_ = &Label(rt, root, "Ad_Status", "", 54, kWhite, {0.5f, 1.0f}, {0, -230}, {1000, 90});
    // Sits at the same place and size as the close button below. Tick keeps exactly one of the two
    // active, so the countdown seems to turn into the X.
    auto& wait = Box(rt, root, "Ad_Wait", {1.0f, 1.0f, 1.0f, 0.2f}, {1.0f, 1.0f}, {-100, -90}, {110, 110}, 0,
                     ImageShape::Circle);
    waitText_ = &Label(rt, wait.gameObject(), "Label", "", 56, kWhite, {0.5f, 0.5f}, {0, 0}, {110, 110});
    wait_ = &wait.gameObject();
    auto& close = FlatButton(rt, root, overlay_names::AdClose, "X", kWhite, kInk, {1.0f, 1.0f}, {-100, -90}, {110, 110}, 64);
    close.onClick.Add(*this, [this] { Close(); });
    close_ = &close.gameObject();
    // Starts hidden; the Tick at the end of Build sets the real state. For the app-open ad that
    // makes it active at once, since its waiting time is zero.
    close.gameObject().SetActive(false);
    if (f == AdFormat::Rewarded) {
      // Leaving early is always possible, and says what it costs.
      auto& skip = FlatButton(rt, root, overlay_names::AdSkip, "SKIP  (NO REWARD)", {1.0f, 1.0f, 1.0f, 0.16f}, kWhite,
                              {0.5f, 0.0f}, {0, 70}, {640, 100}, 44);
      // The same Close as the X. It drops the reward handler, so leaving this way before the time
      // is up grants nothing.
      skip.onClick.Add(*this, [this] { Close(); });
      skip_ = &skip.gameObject();
      skip.gameObject().SetActive(false);
    }
    if (f == AdFormat::AppOpen) {
      auto& go = FlatButton(rt, root, overlay_names::AdContinue, "CONTINUE TO GAME  >", kWhite, kInk, {0.5f, 0.0f}, {0, 130},
                            {760, 130}, 54);
      go.onClick.Add(*this, [this] { Close(); });
    }
    // A step of zero seconds fills in the texts and button states before the overlay is first
    // drawn.
    Tick(0.0f);
  }

  // Call only while shown_ is set. For a rewarded ad the limit is the reward time, so the close
  // button appears in the same Tick that grants the reward; before that, the skip button is the
  // way out.
  float CloseAfter() const {
    switch (shown_->format()) {
      case AdFormat::Interstitial: return network->options_.closeAfterSeconds;
      case AdFormat::Rewarded: return network->options_.rewardSeconds;
      default: return 0.0f;
    }
  }

  // Advances the countdown and derives every button and text from elapsed_. With the default
  // options a rewarded ad offers SKIP from 2 s; at 5 s the reward is granted, SKIP goes away and
  // the X appears.
  void Tick(float dt) {
    elapsed_ += dt;
    const bool rewardedAd = shown_->format() == AdFormat::Rewarded;
    if (rewardedAd && !rewarded_ && elapsed_ >= network->options_.rewardSeconds) {
      // The flag is set and the handler moved out before it is called, so the reward is granted at
      // most once, whatever the handler does.
      rewarded_ = true;
      auto reward = std::move(reward_);
      reward_ = nullptr;
      if (reward) reward(AdReward{10.0, "coins"});
    }
    const bool canClose = elapsed_ >= CloseAfter();
    // Each handle is tested before use, so a part that is gone is skipped.
    if (GameObject* c = close_.Get()) c->SetActive(canClose);
    if (GameObject* w = wait_.Get()) w->SetActive(!canClose);
    // Only rewarded ads build this button. It disappears once the reward is earned, because its
    // label would no longer be true.
    if (GameObject* k = skip_.Get()) k->SetActive(!rewarded_ && elapsed_ >= network->options_.skipAfterSeconds);
    // Rounded up, so the number never reads 0 while the player still has to wait: at 2.1 s of 3 s
    // the 0.9 s left shows as 1.
    if (Text* t = waitText_.Get()) t->text = std::to_string(static_cast<int>(std::ceil(CloseAfter() - elapsed_)));
    if (Text* s = status_.Get()) {
      if (rewardedAd) {
        // Rounded up as well: 3.2 s into a 5 s ad reads "Reward in 2 s". Other formats leave the
        // status line empty.
        const int left = static_cast<int>(std::ceil(network->options_.rewardSeconds - elapsed_));
        s->text = rewarded_ ? "Reward earned!  Close the ad to collect it."
                            : "Reward in " + std::to_string(std::max(left, 0)) + " s";
      }
    }
  }

  // A second call finds shown_ empty and does nothing. The slot is freed before the closed handler
  // runs, so that handler may show another ad, which a later Update opens. The local ad keeps the
  // object alive until its handler returns.
  void Close() {
    if (!shown_) return;
    auto ad = std::move(shown_);
    shown_.reset();
    reward_ = nullptr;
    if (GameObject* r = root_.Get()) runtime().Destroy(r);
    if (ad->OnAdFullScreenContentClosed) ad->OnAdFullScreenContentClosed();
  }

  void SyncBanner() {
    const bool show = banner_ && banner_->ShowsNow();
    // Built when first needed, then only switched on and off; it is built again if its root is
    // gone.
    if (show && !bannerRoot_) BuildBanner();
    if (GameObject* b = bannerRoot_.Get()) b->SetActive(show);
    // Written every frame, so the inset follows the strip without separate show and hide steps:
    // 150 canvas units while it is visible, otherwise 0.
    runtime().GetOrAddSystem<ScreenInsets>().bottom = show ? BuiltInAdNetwork::kBannerHeight : 0.0f;
    if (show && !banner_->impressionCounted) {
      // Marked before the handlers run, so they cannot cause a second count.
      banner_->impressionCounted = true;
      if (banner_->OnAdImpressionRecorded) banner_->OnAdImpressionRecorded();
      if (banner_->OnAdPaid) banner_->OnAdPaid(AdValue{120, "USD"});
    }
  }

  void BuildBanner() {
    Runtime& rt = runtime();
    using namespace overlay;
    auto& root = Root(rt, "Ad_Banner", BuiltInAdNetwork::kBannerOrder, false);
    bannerRoot_ = &root;
    auto& strip = Place(rt, root, overlay_names::AdBanner, {0.5f, 0.0f}, {0, 0}, {0, BuiltInAdNetwork::kBannerHeight});
    // Anchors from 0 to 1 across, together with a width of 0, stretch the strip over the full
    // width; the pivot at the bottom makes its height grow upward from the screen edge.
    strip.anchorMin = {0.0f, 0.0f};
    strip.anchorMax = {1.0f, 0.0f};
    strip.pivot = {0.5f, 0.0f};
    auto& back = strip.gameObject().AddComponent<Image>();
    back.color = {0.98f, 0.97f, 0.92f, 1.0f};
    // The background takes the touches, so the whole strip works as the button added below.
    back.raycastTarget = true;
    Box(rt, strip.gameObject(), "Ad_Banner_Edge", {0.75f, 0.72f, 0.6f, 1.0f}, {0.5f, 1.0f}, {0, -2}, {2400, 4});
    AdBadge(rt, strip.gameObject(), {0.0f, 0.5f}, {80, 0}, 60);
    auto& text = Label(rt, strip.gameObject(), "Ad_Banner_Text", "BEETLE BAKERY  -  fresh crumbs daily", 42, kInk,
                       {0.0f, 0.5f}, {600, 0}, {820, 120});
    text.alignment = TextAlignment::MiddleLeft;
    auto& button = strip.gameObject().AddComponent<Button>();
    button.targetGraphic = &back;
    button.onClick.Add(*this, [this] {
      // Looks banner_ up at the time of the click, since the same strip serves whichever banner
      // was set last.
      if (banner_ && banner_->OnAdClicked) banner_->OnAdClicked();
    });
  }

  // At most one ad waits and one is on screen; each reward handler moves along with its ad.
  std::shared_ptr<BuiltInAd> pending_, shown_;
  std::function<void(const AdReward&)> pendingReward_, reward_;
  std::shared_ptr<BuiltInBanner> banner_;
  Ref<GameObject> root_, close_, wait_, skip_, bannerRoot_;
  Ref<Text> status_, waitText_;
  float elapsed_ = 0.0f;
  bool rewarded_ = false;
  // The state last reported to the listeners.
  bool paused_ = false;
};

void BuiltInAd::Show(std::function<void(const AdReward&)> onReward) {
  if (!CanShowAd()) {
    // Refused with an error and no reward; onReward is dropped.
    if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{1, "The ad has already been shown."});
    return;
  }
  // Set before presenting, so a second Show fails even while the ad still waits for a finger to
  // lift.
  shown_ = true;
  network_.Director().Present(shared_from_this(), std::move(onReward));
}

void BuiltInBanner::LoadAd(const AdRequest&) {
  // Held weakly: if the game drops the banner before the answer is due, the answer is dropped too
  // and uses up no forced failure. The plain network pointer is valid because the clock runs a job
  // only while its network's queue exists.
  std::weak_ptr<BuiltInBanner> weak = weak_from_this();
  BuiltInAdNetwork* net = &network_;
  network_.Schedule(network_.options_.loadSeconds, [weak, net] {
    auto banner = weak.lock();
    if (!banner) return;
    if (net->DecideFailure(AdFormat::Banner)) {
      if (banner->OnBannerAdLoadFailed) banner->OnBannerAdLoadFailed(AdError{3, "No fill."});
      return;
    }
    // Set before the callback, so a handler that asks for ResponseInfo already gets it.
    banner->loaded_ = true;
    if (banner->OnBannerAdLoaded) banner->OnBannerAdLoaded();
  });
}

void BuiltInBanner::Show() {
  if (destroyed_) return;
  visible_ = true;
  // The banner shown last takes over the single strip.
  network_.Director().SetBanner(shared_from_this());
}

// ---------------------------------------------------------------- load clock

// Answers every load whose due time the frame has reached, at the start of the Step, then lets the
// game's queued handlers for them run at once, so an answer due at 1 s reaches the game in the
// frame that reaches 1 s of unscaled time. Holds each network's jobs weakly: whichever of the two
// the runtime destroys first, the other never touches freed memory.
class AdLoadClock final : public RuntimeSystem {
 public:
  // Called once by each network's constructor; the entry is erased in the first BeginFrame after
  // that network is gone.
  void Watch(const std::shared_ptr<BuiltInAdNetwork::Jobs>& jobs) { networks_.push_back(jobs); }

  void BeginFrame(Runtime& rt) override {
    // A step of 1/60 s summed sixty times lands a hair either side of 1 s: the same tolerance as
    // the fixed steps, so "due at 1 s" means the frame a player would call 1 s.
    const double now = rt.time().unscaledTime + 1e-9;
    due_.clear();
    for (auto it = networks_.begin(); it != networks_.end();) {
      auto jobs = it->lock();
      if (!jobs) {
        it = networks_.erase(it);
        continue;
      }
      // The map is sorted by due time, so the loop can stop at the first job that is still in the
      // future.
      while (!jobs->empty() && jobs->begin()->first <= now) {
        due_.push_back({*it, std::move(jobs->begin()->second)});
        jobs->erase(jobs->begin());
      }
      ++it;
    }
    if (due_.empty()) return;
    // Taken out first, run after: an answer that schedules another load waits for its own time.
    for (auto& [owner, job] : due_)
      if (!owner.expired()) job();
    due_.clear();
    if (Services* services = rt.GetSystem<Services>()) services->mainThread().RunPending();
  }

 private:
  std::vector<std::weak_ptr<BuiltInAdNetwork::Jobs>> networks_;
  std::vector<std::pair<std::weak_ptr<BuiltInAdNetwork::Jobs>, std::function<void()>>> due_;  // keeps its capacity
};

// ---------------------------------------------------------------- network

BuiltInAdNetwork::BuiltInAdNetwork(Runtime& runtime, BuiltInAdOptions options)
    : runtime_(runtime), options_(std::move(options)), random_(options_.seed) {
  // Present from the start, so the layout can read an inset of its own before any banner exists.
  runtime_.GetOrAddSystem<ScreenInsets>();
  runtime_.GetOrAddSystem<AdLoadClock>().Watch(jobs_);
}

// The pending answers capture this network; they go with it, unanswered.
BuiltInAdNetwork::~BuiltInAdNetwork() = default;

// Creates the director on first use and again if it is gone. Every entry point that depends on it
// calls this, and the object is kept across scene loads so that an ad survives them.
AdDirector& BuiltInAdNetwork::Director() {
  if (AdDirector* d = director_.Get()) return *d;
  auto& go = runtime_.CreateGameObject("Ad_Director");
  runtime_.DontDestroyOnLoad(go);
  auto& d = go.AddComponent<AdDirector>();
  d.network = this;
  director_ = &d;
  return d;
}

void BuiltInAdNetwork::Initialize(std::function<void(std::vector<AdapterStatus>)> onComplete) {
  Director();
  // Answers after 0.2 s at most: with the default load time of 1 s it takes 0.2 s, with 0.05 s it
  // takes 0.05 s. onComplete is called without a test, so it must not be empty.
  Schedule(std::min(options_.loadSeconds, 0.2f), [onComplete = std::move(onComplete)] {
    onComplete({{"BuiltInAdapter", AdapterState::Ready}, {"HouseAdsAdapter", AdapterState::Ready}});
  });
}

std::shared_ptr<BannerView> BuiltInAdNetwork::CreateBannerView(std::string_view) {
  Director();
  return std::make_shared<BuiltInBanner>(*this);
}

void BuiltInAdNetwork::Load(AdFormat format, std::string_view, const AdRequest&, AdLoadCallback onLoaded) {
  Director();
  {
    std::lock_guard lock(mutex_);
    // Counts loads as they start, so those that fail later are included.
    ++loads_;
  }
  Schedule(options_.loadSeconds, [this, format, onLoaded = std::move(onLoaded)] {
    // Decided when the answer is due, so FailNextLoads also affects a load already under way.
    // onLoaded must not be empty.
    if (DecideFailure(format)) {
      onLoaded(nullptr, AdError{3, "No fill."});
      return;
    }
    std::uint64_t serial;
    {
      std::lock_guard lock(mutex_);
      // Only successful loads take a number, so failures leave no gaps.
      serial = ++serial_;
    }
    // Runs with the mutex released, so the callback may start another load at once.
    onLoaded(std::make_shared<BuiltInAd>(*this, format, serial), std::nullopt);
  });
}

int BuiltInAdNetwork::AddAppStateListener(std::function<void(AppState)> listener) {
  Director();
  // Ids start at 1 and are not reused after removal.
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void BuiltInAdNetwork::RemoveAppStateListener(int id) { listeners_.erase(id); }

void BuiltInAdNetwork::NotifyAppState(AppState state) {
  // Works on a copy, so a listener may add or remove listeners while it runs; such changes count
  // from the next notification.
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn(state);
}

void BuiltInAdNetwork::FailNextLoads(AdFormat format, int count) {
  std::lock_guard lock(mutex_);
  // Replaces the earlier count and does not add to it: 2 followed by 3 leaves 3, and zero or less
  // cancels.
  failNext_[format] = std::max(count, 0);
}

// Three rules in order: formats that always fail, then the forced count, then chance. The first
// leaves the count untouched, and a random number is drawn only when neither of the first two
// decides, so the sequence for a seed depends on that.
bool BuiltInAdNetwork::DecideFailure(AdFormat format) {
  std::lock_guard lock(mutex_);
  if (std::find(options_.alwaysFail.begin(), options_.alwaysFail.end(), format) != options_.alwaysFail.end()) return true;
  if (int& n = failNext_[format]; n > 0) {
    --n;
    return true;
  }
  // The draw lies from 0 up to but not including 1, so a rate of 0 never fails and a rate of 1
  // always does.
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < options_.failRate;
}

std::string BuiltInAdNetwork::Showing() const {
  const AdDirector* d = director_.Get();
  return d ? d->Showing() : "";
}

int BuiltInAdNetwork::loadsStarted() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

void BuiltInAdNetwork::Schedule(float seconds, std::function<void()> job) {
  // A negative delay counts as zero. Even then the job does not run here but in a later
  // BeginFrame: scheduled at 12.5 s with 1 s to wait, it is due at 13.5 s.
  const double due = runtime_.time().unscaledTime + static_cast<double>(std::max(seconds, 0.0f));
  jobs_->emplace(due, std::move(job));
}

// ---------------------------------------------------------------- options

BuiltInAdOptions BuiltInAdOptions::FromJson(const nlohmann::json& json, std::vector<std::string>& problems) {
  BuiltInAdOptions o;
  // A missing section is not a problem; the defaults apply.
  if (json.is_null()) return o;
  if (!json.is_object()) {
    problems.push_back("ads: expected an object");
    return o;
  }
  // Copies a setting only if it is a finite number within the inclusive range. Otherwise it adds a
  // problem and leaves the default: reward_seconds of 0.2 is below 0.5, so 5 s stays.
  auto number = [&](const char* key, float lo, float hi, float& out) {
    if (!json.contains(key)) return;
    const auto& v = json.at(key);
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      problems.push_back(std::string("ads.") + key + ": expected a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
      return;
    }
    out = v.get<float>();
  };
  for (const auto& [key, value] : json.items()) {
    // An unknown key is reported but does not stop the rest from being read. "provider" is
    // accepted here without being used.
    if (key != "load_seconds" && key != "fail_rate" && key != "always_fail" && key != "close_after_seconds" &&
        key != "reward_seconds" && key != "skip_after_seconds" && key != "provider")
      problems.push_back("ads." + key + ": unknown setting");
  }
  number("load_seconds", 0.0f, 30.0f, o.loadSeconds);
  // failRate is a double while the helper writes a float, hence the detour through a local.
  float rate = static_cast<float>(o.failRate);
  number("fail_rate", 0.0f, 1.0f, rate);
  o.failRate = rate;
  number("close_after_seconds", 0.0f, 30.0f, o.closeAfterSeconds);
  number("reward_seconds", 0.5f, 60.0f, o.rewardSeconds);
  number("skip_after_seconds", 0.0f, 60.0f, o.skipAfterSeconds);
  if (json.contains("always_fail")) {
    const auto& list = json.at("always_fail");
    // There are four formats, so a longer list is rejected as a whole.
    if (!list.is_array() || list.size() > 4) {
      problems.push_back("ads.always_fail: expected a list of formats");
    } else {
      // Entries are judged one by one: a bad one is reported and the good ones still count.
      for (const auto& f : list) {
        const std::string name = f.is_string() ? f.get<std::string>() : "";
        if (name == "banner") o.alwaysFail.push_back(AdFormat::Banner);
        else if (name == "interstitial") o.alwaysFail.push_back(AdFormat::Interstitial);
        else if (name == "rewarded") o.alwaysFail.push_back(AdFormat::Rewarded);
        else if (name == "app_open") o.alwaysFail.push_back(AdFormat::AppOpen);
        else problems.push_back("ads.always_fail: unknown format (banner, interstitial, rewarded, app_open)");
      }
    }
  }
  return o;
}

}  // namespace sr
