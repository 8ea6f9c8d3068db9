#pragma once
// The privacy consent of the start-up: unless "Privacy" holds consent, the
// privacy dialog asks, and the choice is written under "Privacy" and then
// "autoFeedBack" ("True" when allowed, "False" when disabled). A dialog
// closed without an answer stores nothing, so the next start asks again.

/// Whether "Privacy" holds consent (its text is "true" in any letter case);
/// a setting that cannot be read counts as no consent.
bool HasPrivacyConsent();
/// Shows the privacy dialog when there is no consent and stores the choice;
/// returns whether consent is stored afterwards.
bool AskPrivacyConsentWhenMissing();
