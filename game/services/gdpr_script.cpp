// GDPRScript: update -> load form -> show while required -> load again, each step on the main
// thread; nothing is retried after an error.
#include "game/services/gdpr_script.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/services.h"
#include "game/services/on_main_thread.h"

namespace game {

// Runs the consent dialogue as a chain of callbacks from Start: an update of the consent
// information, a form load, a showing while the status is Required, and a new load after each
// showing that ends without an error. The provider is looked up afresh through Consent() along the
// way, and the chain stops quietly when there is none. The latest loaded form stays in
// _consentForm. The static privacy methods stand apart from the chain and need only the runtime.
sr::ConsentInformation* GDPRScript::Consent() const {
  sr::Services* s = runtime().GetSystem<sr::Services>();
  return s ? s->consent() : nullptr;
}

sr::ConsentRequestParameters GDPRScript::Request() {
  sr::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.debugSettings.debugGeography = sr::DebugGeography::EEA;
  request.debugSettings.testDeviceHashedIds = {TestDeviceHashedId};
  return request;
}

bool GDPRScript::HasPrivacyOptions(const sr::Runtime& runtime) {
  const sr::Services* s = runtime.GetSystem<sr::Services>();
  return s && s->consent();
}

bool GDPRScript::ShowPrivacyOptions(sr::Runtime& runtime) {
  sr::Services* s = runtime.GetSystem<sr::Services>();
  if (!s || !s->consent()) return false;
  // A static method has no component to bind the callback to, so the callback holds the queue
  // instead. The error becomes text before it is posted, so the posted job owns what it logs.
  sr::MainThreadQueue* queue = &s->mainThread();
  s->consent()->ShowPrivacyOptionsForm([queue](std::optional<sr::FormError> error) {
    if (!error) return;
    queue->Post([text = error->ToString()] { sr::Log::Error(text); });
  });
  return true;
}

void GDPRScript::Start() {
  sr::ConsentInformation* consent = Consent();
  if (!consent) return;
  consent->Update(Request(), OnMainThread<std::optional<sr::FormError>>(
                                 runtime().GetSystem<sr::Services>()->mainThread(), *this,
                                 [](GDPRScript& g, const std::optional<sr::FormError>& e) { g.OnConsentInfoUpdated(e); }));
}

void GDPRScript::OnConsentInfoUpdated(const std::optional<sr::FormError>& error) {
  if (error) {
    sr::Log::Error(error->ToString());
    return;
  }
  // When no form is available the chain ends here without a log line.
  if (sr::ConsentInformation* consent = Consent(); consent && consent->IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
  sr::ConsentInformation* consent = Consent();
  if (!consent) return;
  consent->LoadForm(OnMainThread<std::shared_ptr<sr::ConsentForm>, std::optional<sr::FormError>>(
      runtime().GetSystem<sr::Services>()->mainThread(), *this,
      [](GDPRScript& g, std::shared_ptr<sr::ConsentForm> form, const std::optional<sr::FormError>& e) {
        g.OnLoadConsentForm(std::move(form), e);
      }));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<sr::ConsentForm> consentForm,
                                   const std::optional<sr::FormError>& error) {
  if (error) {
    sr::Log::Error(error->ToString());
    return;
  }
  _consentForm = std::move(consentForm);
  sr::ConsentInformation* consent = Consent();
  // The form is already stored, so consentForm() returns it even when it is not shown. This test
  // also ends the loop: after an answer the reload comes back here, and a status other than
  // Required stops it.
  if (!_consentForm || !consent || consent->status() != sr::ConsentStatus::Required) return;
  _consentForm->Show(OnMainThread<std::optional<sr::FormError>>(
      runtime().GetSystem<sr::Services>()->mainThread(), *this,
      [](GDPRScript& g, const std::optional<sr::FormError>& e) { g.OnShowForm(e); }));
}

void GDPRScript::OnShowForm(const std::optional<sr::FormError>& error) {
  if (error) {
    sr::Log::Error(error->ToString());
    return;
  }
  LoadConsentForm();
}

}  // namespace game
