// BuiltInConsent: the status follows the stored answer first, then the geography; the dialog is a
// component on its own canvas above the ads, kept across scene loads while it is up.
#include "platform/services/builtin_consent.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/services/overlay_names.h"
#include "platform/services/overlay_kit.h"

namespace sr {

// Asks the player for consent, remembers the answer and tells the game whether personal data may
// be used. A form or the privacy settings lead to OpenDialog, which puts one dialog on its own
// canvas; a button press goes through Choose to Answer, which saves the choice, and then the
// dialog is destroyed and the caller told. Update works out the status from the saved answer or,
// without one, from the area. Throughout, an answer of 0 means none, 1 agreed and 2 declined.
class ConsentDialog final : public Component {
 public:
  // OpenDialog fills both fields before Build; Choose uses this pointer without a null check.
  BuiltInConsent* consent = nullptr;
  std::function<void(std::optional<FormError>)> onDismissed;

  // Adds everything to the dialog's own object, so destroying that object removes the whole
  // dialog.
  void Build(int answer) {
    Runtime& rt = runtime();
    using namespace overlay;
    GameObject& root = gameObject();
    Fill(rt, root, "Consent_Backdrop", {0.02f, 0.03f, 0.08f, 0.8f}, true);
    auto& card = Box(rt, root, "Consent_Card", kWhite, {0.5f, 0.5f}, {0, 0}, {960, 1260}, 50).gameObject();
    Box(rt, card, "Consent_Shield", {0.2f, 0.45f, 0.9f, 1.0f}, {0.5f, 1.0f}, {0, -150}, {170, 170}, 0,
        ImageShape::Circle);
    Label(rt, card, "Consent_Shield_Mark", "i", 110, kWhite, {0.5f, 1.0f}, {0, -150}, {170, 170});
    Label(rt, card, "Consent_Title", "YOUR PRIVACY", 76, kInk, {0.5f, 1.0f}, {0, -320}, {900, 100});
    Label(rt, card, "Consent_Text",
          "squadrun shows ads and counts how\n"
          "levels go, to stay free to play.\n\n"
          "May we and our ad partner use data\n"
          "from this device for personalised ads\n"
          "and game statistics?\n\n"
          "You can change this at any time in\n"
          "Settings > Privacy.",
          44, {0.25f, 0.27f, 0.35f, 1.0f}, {0.5f, 0.5f}, {0, -20}, {900, 560});
    // Shown only when the player comes back to change an earlier choice.
    if (answer != 0) {
      Label(rt, card, "Consent_Current", answer == 1 ? "Your choice now: AGREE" : "Your choice now: DISAGREE", 40,
            {0.2f, 0.45f, 0.9f, 1.0f}, {0.5f, 0.0f}, {0, 360}, {900, 60});
    }
    auto& agree = FlatButton(rt, card, overlay_names::ConsentAgree, "AGREE", {0.2f, 0.45f, 0.9f, 1.0f}, kWhite, {0.5f, 0.0f},
                             {0, 230}, {800, 140}, 60);
    agree.onClick.Add(*this, [this] { Choose(true); });
    auto& decline = FlatButton(rt, card, overlay_names::ConsentDisagree, "DISAGREE", {0.9f, 0.91f, 0.94f, 1.0f}, kInk,
                               {0.5f, 0.0f}, {0, 80}, {800, 120}, 52);
    decline.onClick.Add(*this, [this] { Choose(false); });
  }

 private:
  void Choose(bool agreed) {
    // The answer is recorded first, so a dismissal handler that asks PersonalDataAllowed sees the
    // new choice. The handler is moved to a local because the component should not be touched
    // after its object is destroyed.
    consent->Answer(agreed);
    auto done = std::move(onDismissed);
    onDismissed = nullptr;
    runtime().Destroy(&gameObject());
    if (done) done(std::nullopt);
  }
};

namespace {

// Good for one showing; each further Show reports error 2 and opens nothing.
class BuiltInConsentForm final : public ConsentForm {
 public:
  explicit BuiltInConsentForm(BuiltInConsent& consent) : consent_(consent) {}
  void Show(std::function<void(std::optional<FormError>)> onDismissed) override {
    if (used_) {
      if (onDismissed) onDismissed(FormError{2, "This form was already shown; load a new one."});
      return;
    }
    used_ = true;
    consent_.OpenDialog(std::move(onDismissed));
  }

 private:
  // Held by reference, so the form must not outlive the consent object that made it.
  BuiltInConsent& consent_;
  bool used_ = false;
};

}  // namespace

BuiltInConsent::BuiltInConsent(Runtime& runtime, KeyValueStore& store, BuiltInConsentOptions options)
    : runtime_(runtime), store_(store), options_(options) {
  const int stored = store_.GetInt(AnswerKey, 0);
  // Only 1 and 2 are accepted, and they make the status Obtained even before Update. Any other
  // value except 0, say 3, is logged and otherwise treated like no answer.
  if (stored == 1 || stored == 2) {
    answer_ = stored;
    status_ = ConsentStatus::Obtained;
  } else if (stored != 0) {
    Log::Error("Consent: stored answer {} is not one we write; asking again", stored);
  }
}

void BuiltInConsent::Update(const ConsentRequestParameters& request,
                            std::function<void(std::optional<FormError>)> onUpdated) {
  // A saved answer wins over the area and over the debug geography.
  if (answer_.load() != 0) {
    status_ = ConsentStatus::Obtained;
  } else {
    bool inside = options_.insideArea;
    // The debug setting overrides the configured area in either direction; any other value leaves
    // it as configured.
    if (request.debugSettings.debugGeography == DebugGeography::EEA) inside = true;
    if (request.debugSettings.debugGeography == DebugGeography::NotEEA) inside = false;
    status_ = inside ? ConsentStatus::Required : ConsentStatus::NotRequired;
  }
  // The result is known at once, so the handler runs before Update returns.
  if (onUpdated) onUpdated(std::nullopt);
}

void BuiltInConsent::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
  // Each call hands out a fresh form, since a used one cannot be shown again.
  if (onLoaded) onLoaded(std::make_shared<BuiltInConsentForm>(*this), std::nullopt);
}

void BuiltInConsent::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed) {
  // Opens the dialog directly, without a form, so the player can return to it as often as they
  // like.
  OpenDialog(std::move(onDismissed));
}

// Where consent is not required, data is allowed unless the answer is 2. With the status Obtained
// it takes an answer of 1. Any other status, such as Required before the player has chosen, gives
// false.
bool BuiltInConsent::PersonalDataAllowed() const {
  const ConsentStatus s = status_.load();
  if (s == ConsentStatus::NotRequired) return answer_.load() != 2;
  return s == ConsentStatus::Obtained && answer_.load() == 1;
}

// dialog_ is never cleared by hand; the handle is expected to give null once the dialog has been
// destroyed.
bool BuiltInConsent::dialogOpen() const { return dialog_.Get() != nullptr; }

void BuiltInConsent::OpenDialog(std::function<void(std::optional<FormError>)> onDismissed) {
  // One dialog at a time: the second caller gets error 1 at once, and the open dialog keeps its
  // own handler.
  if (dialog_.Get()) {
    if (onDismissed) onDismissed(FormError{1, "The consent form is already showing."});
    return;
  }
  GameObject& root = overlay::Root(runtime_, "Consent_Dialog", kDialogOrder, false);
  auto& dialog = root.AddComponent<ConsentDialog>();
  dialog.consent = this;
  dialog.onDismissed = std::move(onDismissed);
  dialog.Build(answer_.load());
  dialog_ = &dialog;
}

void BuiltInConsent::Answer(bool agreed) {
  answer_ = agreed ? 1 : 2;
  store_.SetInt(AnswerKey, answer_.load());
  // Set after the answer, so nobody can read Obtained while the answer is still missing.
  status_ = ConsentStatus::Obtained;
  Log::Info(agreed ? "Consent: the user agreed." : "Consent: the user declined.");
}

BuiltInConsentOptions BuiltInConsentOptions::FromJson(const nlohmann::json& json, std::vector<std::string>& problems) {
  BuiltInConsentOptions o;
  // A missing section keeps the defaults and is not reported.
  if (json.is_null()) return o;
  if (!json.is_object()) {
    problems.push_back("consent: expected an object");
    return o;
  }
  for (const auto& [key, value] : json.items()) {
    if (key == "region") {
      const std::string r = value.is_string() ? value.get<std::string>() : "";
      if (r == "eea") o.insideArea = true;
      else if (r == "other") o.insideArea = false;
      else problems.push_back("consent.region: expected \"eea\" or \"other\"");
    } else {
      problems.push_back("consent." + key + ": unknown setting");
    }
  }
  return o;
}

}  // namespace sr
