// BuiltInConsent: the consent provider of the built-in ad network: the consent form is a dialog
// drawn above everything (ads included) with two answers, and the answer is kept in the progress
// store under "ConsentAnswer" (1 agreed, 2 declined), so it survives restarts.
// Guarantees: while required the dialog can only be left by answering; an answer is written at
// once; status() and PersonalDataAllowed() may be read from any thread. The request's debug
// geography decides whether consent is required (inside the area: required until answered; outside:
// not required); with it disabled, the configured region does.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/services/consent.h"
#include "engine/storage/key_value_store.h"

namespace sr {

struct BuiltInConsentOptions {
  bool insideArea = true;  // the region when the request sets no debug geography
  static BuiltInConsentOptions FromJson(const nlohmann::json& json, std::vector<std::string>& problems);
};

class ConsentDialog;

class BuiltInConsent final : public ConsentInformation {
 public:
  static constexpr std::string_view AnswerKey = "ConsentAnswer";
  static constexpr int kDialogOrder = 3000;

  BuiltInConsent(Runtime& runtime, KeyValueStore& store, BuiltInConsentOptions options = {});

  void Update(const ConsentRequestParameters& request, std::function<void(std::optional<FormError>)> onUpdated) override;
  bool IsConsentFormAvailable() const override { return true; }
  ConsentStatus status() const override { return status_.load(); }
  void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) override;
  void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed) override;
  bool PersonalDataAllowed() const override;

  // Opens the dialog (main thread); onDismissed runs once it closes, or at once with an error when
  // a dialog is already up.
  void OpenDialog(std::function<void(std::optional<FormError>)> onDismissed);
  // The user's answer, from the dialog or a test.
  void Answer(bool agreed);
  bool dialogOpen() const;

 private:
  Runtime& runtime_;
  KeyValueStore& store_;
  BuiltInConsentOptions options_;
  std::atomic<ConsentStatus> status_{ConsentStatus::Unknown};
  std::atomic<int> answer_{0};
  Ref<ConsentDialog> dialog_;
};

}  // namespace sr
