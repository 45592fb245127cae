// ConsentInformation: the user's advertising consent as a consent provider keeps it, and its form.
// Threading: callbacks may come on any thread; the game brings them to the main thread. status()
// and CanRequestAds() are safe to read from any thread (an upload worker asks them before anything
// leaves the machine).
// Ownership: the provider owns the stored answer; a loaded ConsentForm is shared with the game and
// can be shown once; the game loads a new one for every showing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sr {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct FormError {
  int code = 0;
  std::string message;
  std::string ToString() const { return "FormError " + std::to_string(code) + ": " + message; }
};

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings debugSettings;
};

class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  // Shows the form; onDismissed gets an error when it could not be shown, nothing when the user
  // closed it (answered or not).
  virtual void Show(std::function<void(std::optional<FormError>)> onDismissed) = 0;
};

class ConsentInformation {
 public:
  virtual ~ConsentInformation() = default;

  virtual void Update(const ConsentRequestParameters& request,
                      std::function<void(std::optional<FormError>)> onUpdated) = 0;
  virtual bool IsConsentFormAvailable() const = 0;
  virtual ConsentStatus status() const = 0;
  // Consent obtained or not required: personal data may be sent.
  bool CanRequestAds() const {
    const ConsentStatus s = status();
    return s == ConsentStatus::Obtained || s == ConsentStatus::NotRequired;
  }
  // Whether game analytics and personalised ads may use the user's data: consent not required, or
  // the user agreed. A provider that records a refusal says no after it (CanRequestAds stays true:
  // ads may still be shown, without personal data).
  virtual bool PersonalDataAllowed() const { return CanRequestAds(); }
  virtual void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) = 0;

  // The settings' privacy entry: the form again, whatever the status, so the user can change the
  // answer.
  virtual void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed) = 0;
};

}  // namespace sr
