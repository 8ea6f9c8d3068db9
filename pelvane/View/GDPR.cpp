/*
 * Asks for privacy consent and reports the answer to the caller, storing nothing itself. The
 * constructor reads the policy host and contact address from the settings, puts them into the
 * notices through FillNotice and shows the one tab that fits the language. A button handler
 * records the choice and closes the dialog, and ShowModal then returns it.
 */
#include "View/GDPR.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Network/ServiceAccess.h"
#include "View/DialogStyles.h"
#include "View/Fonts/CustomFont.h"
#include "ui_gdpr.h"

namespace {
// The host is put inside a link of the notice, so only a bare name with an optional port passes:
// "a.example:8443" does, while "a.example/x" and an empty setting do not.
bool IsPlainHost(const QString& host) {
    static const QRegularExpression pattern("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$");
    return pattern.match(host).hasMatch();
}

bool IsPlainEmail(const QString& email) {
    static const QRegularExpression pattern("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$");
    return pattern.match(email).hasMatch();
}
}  // namespace

GDPR::GDPR(QWidget* parent) : QDialog(parent), form_(std::make_unique<Ui::gdpr>()) {
    form_->setupUi(this);
    setWindowFlags(Qt::Dialog);
    MakeFramelessWithShadow(this, 6);

    connect(form_->btn_GDPR_Allow, &QPushButton::clicked, this, &GDPR::OnAllowClicked);
    connect(form_->btn_GPDR_Disable, &QPushButton::clicked, this, &GDPR::OnDisableClicked);

    const QString host = ServiceAccess::Setting(PolicyHostSettingKey());
    const QString email = ServiceAccess::Setting(ContactEmailSettingKey());
    for (QScrollArea* area : findChildren<QScrollArea*>()) {
        area->verticalScrollBar()->setStyleSheet(DialogStyles::kThinScrollBar);
        // Only the first label inside each scroll area is filled in; an area without a label is
        // left as it is.
        if (auto* body = area->widget()->findChild<QLabel*>())
            body->setText(FillNotice(body->text(), host, email));
    }

    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &GDPR::UpdateLanguage);
    // One notice tab per language, in the order of the indices; a language
    // without a tab of its own reads the English one.
    const int language = translation_->GetLanguageIndex();
    const int tab = language >= 0 && language < form_->tabWidget->count() ? language : 0;
    // Selected before the loop disables the other tabs, because Qt moves to another tab when the
    // current one is disabled.
    form_->tabWidget->setCurrentIndex(tab);
    for (int i = 0; i < form_->tabWidget->count(); ++i)
        form_->tabWidget->setTabEnabled(i, i == tab);
    form_->tabWidget->setStyleSheet(
        "QTabBar::tab{width: 0; height: 0; margin: 0; padding: 0;}QTabWidget::pane{border:none;}");
    UpdateLanguage();
}

// The form type is complete only in this source, and the unique_ptr needs that to delete it.
GDPR::~GDPR() = default;

// Each placeholder is handled on its own, so a host can be filled in while the contact paragraph
// is dropped, or the other way round.
QString GDPR::FillNotice(QString html, const QString& policyHost, const QString& email) {
    if (IsPlainHost(policyHost)) {
        html.replace("PRIVACY_HOST", policyHost);
    } else {
        // Group 1 is the text between the tags, without an inner span: a link around "policy"
        // leaves just "policy".
        static const QRegularExpression link(
            "<a href=\"https://PRIVACY_HOST[^\"]*\">(?:<span[^>]*>)?(.*?)(?:</span>)?</a>");
        html.replace(link, "\\1");
    }
    if (IsPlainEmail(email)) {
        html.replace("CONTACT_EMAIL", email);
    } else {
        // The (?!</p>) before each character keeps the match within one paragraph; without it, a
        // match could begin at an earlier <p> and remove the paragraphs in between.
        static const QRegularExpression contact(
            "<p[^>]*>(?:(?!</p>).)*CONTACT_EMAIL(?:(?!</p>).)*</p>");
        html.remove(contact);
    }
    return html;
}

int GDPR::ShowModal() {
    raise();
    exec();
    // choice_ starts as ALLOWED, so answered_ must be checked; otherwise closing the dialog would
    // count as consent.
    return answered_ ? choice_ : NO_ANSWER;
}

void GDPR::OnAllowClicked() {
    choice_ = ALLOWED;
    answered_ = true;
    close();
}

void GDPR::OnDisableClicked() {
    choice_ = DISABLED;
    answered_ = true;
    close();
}

// Also runs on each language change, but covers only the title, the buttons and the fonts; the
// notice text comes from the form.
void GDPR::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(form_->label_GDPRTitle, CustomFont::Regular, 16);
    fonts.SetFont(form_->label_GDPR_Body, CustomFont::Regular, 12);
    fonts.SetFont(form_->btn_GDPR_Allow, CustomFont::Regular, 14);
    fonts.SetFont(form_->btn_GPDR_Disable, CustomFont::Regular, 14);
    form_->label_GDPRTitle->setText(translation_->GetText("L_PRIVACY_POLICY_TITLE"));
    form_->btn_GDPR_Allow->setText(translation_->GetText("M_ALLOW"));
    form_->btn_GPDR_Disable->setText(translation_->GetText("M_DISABLE"));
}
