// GDPRScript: asks the consent provider for the user's consent information and, while consent is
// required, loads and shows the consent form until the user has answered it.
// Guarantees: one chain per creation (update, then load and show while required); every error is
// logged once and ends the chain; every answer comes back on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/services/consent.h"

namespace game {

class GDPRScript : public sr::Component {
 public:
  // The publisher's own test device, hashed.
  inline static const std::string TestDeviceHashedId = "5E1A3C9B07D24F68A1B3C5D7E9F02468";

  void Start() override;

  void OnConsentInfoUpdated(const std::optional<sr::FormError>& error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<sr::ConsentForm> consentForm, const std::optional<sr::FormError>& error);
  void OnShowForm(const std::optional<sr::FormError>& error);

  // The settings' privacy entry: the consent form again, so the player can change the answer.
  // False (and nothing shown) when this run has no consent provider.
  static bool ShowPrivacyOptions(sr::Runtime& runtime);
  static bool HasPrivacyOptions(const sr::Runtime& runtime);

  // The request sent to the consent provider.
  static sr::ConsentRequestParameters Request();
  const std::shared_ptr<sr::ConsentForm>& consentForm() const { return _consentForm; }

 private:
  sr::ConsentInformation* Consent() const;

  std::shared_ptr<sr::ConsentForm> _consentForm;
};

}  // namespace game
