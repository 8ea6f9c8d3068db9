/*
 * Fills the about panel in its constructor and opens the support pages in the browser. The edition
 * number picks one of two layouts, while the texts come from the translation and the service
 * settings. The two static URL functions build an address from settings and a language index and
 * give an empty QUrl when the result is no web address; the click handlers then open nothing.
 */
#include "View/About.h"

#include <QDesktopServices>
#include <QShowEvent>

#include "Common/JovConfigWrapper.h"
#include "Common/Languages.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Network/ServiceAccess.h"
#include "View/Fonts/CustomFont.h"
#include "ui_AboutForm.h"

namespace {
/// An opened address must be a web address with a host.
bool IsWebAddress(const QUrl& url) {
    // A bare path such as "/help" has neither scheme nor host and fails here, as does another
    // scheme such as "file", so openUrl gets http and https addresses only.
    return url.isValid() && (url.scheme() == "https" || url.scheme() == "http") &&
           !url.host().isEmpty();
}

// The wrapper can fail by throwing a C string. The 0 given then selects the constructor's else
// branch, so the panel still opens.
int Edition() {
    try {
        return JovConfigWrapper::Instance().GetSupportedPrinterGroup();
    } catch (const char*) {
        return 0;
    }
}

// On a failure the version is empty and the panel shows the edition's name without a number.
QString SoftwareVersion() {
    try {
        return JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char*) {
        return QString();
    }
}
}  // namespace

About::About(QWidget* parent) : QWidget(parent), form_(std::make_unique<Ui::AboutForm>()) {
    translation_ = Translation::Instance();
    form_->setupUi(this);
    MakeFramelessWithShadow(this, 30);

    connect(form_->btn_Help, &QPushButton::clicked, this, &About::BtnHelp_Clicked);
    connect(form_->btn_ContactUs, &QPushButton::clicked, this, &About::BtnContact_Clicked);
    connect(form_->btn_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(form_->btn_OtherNumber, &QPushButton::clicked, this, &About::OnOtherNumber_Clicked);

    const QString version = SoftwareVersion();
    if (Edition() == 1) {
        // The size must be fixed before CentreOnParent runs below, because that works from the
        // panel's width and height.
        setFixedSize(348, 250);
        form_->frame_Body->hide();
        form_->frame_Number->hide();
        form_->lb_Jovicon->setPixmap(QPixmap(":/tools/references/ic-ravik-ov-ix-icon.png"));
        form_->lb_WareVersion->setText(QStringLiteral("Ravik OVIX %1 (64bits)").arg(version));
        form_->label_T->setText(
            QStringLiteral("%1 Ravik OVIX").arg(translation_->GetText("B_ABOUT")));
    } else {
        // The regional numbers start folded away; OnOtherNumber_Clicked shows them.
        form_->frame_Number->hide();
        form_->lb_Jovicon->setPixmap(QPixmap(":/tools/references/ic-pelvane-zerin-icon.png"));
        form_->lb_WareVersion->setText(
            QStringLiteral("Pelvane Zerin Zezo %1 (64bits)").arg(version));
        form_->label_T->setText(
            QStringLiteral("%1 Pelvane Zerin Zezo").arg(translation_->GetText("B_ABOUT")));
    }
    FillSupportTexts();
    CentreOnParent();

    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(form_->label_T, CustomFont::Light, 14);
    // The casts give the list a single element type; with labels and buttons mixed, the loop could
    // not deduce one.
    for (QWidget* widget :
         {static_cast<QWidget*>(form_->lb_WareVersion), static_cast<QWidget*>(form_->btn_Help),
          static_cast<QWidget*>(form_->btn_ContactUs)})
        fonts.SetFont(widget, CustomFont::Regular, 14);
    for (QWidget* widget :
         {static_cast<QWidget*>(form_->lb_ContactUS), static_cast<QWidget*>(form_->btn_OtherNumber),
          static_cast<QWidget*>(form_->lb_TWContact), static_cast<QWidget*>(form_->lb_CNContact),
          static_cast<QWidget*>(form_->lb_USContact), static_cast<QWidget*>(form_->lb_EUContact),
          static_cast<QWidget*>(form_->lb_JPContact), static_cast<QWidget*>(form_->lb_KRContact),
          static_cast<QWidget*>(form_->lb_Copyright)})
        fonts.SetFont(widget, CustomFont::Light, 12, 0, widget == form_->btn_OtherNumber);
    form_->btn_Help->setText(translation_->GetText("L_HELP_CENTER"));
    form_->btn_ContactUs->setText(translation_->GetText("L_CONTACT_US"));
}

// Defined here, where Ui::AboutForm is complete, because the unique_ptr has to delete it.
About::~About() = default;

void About::FillSupportTexts() {
    const struct {
        QLabel* label;
        const char* region;
    } regions[] = {{form_->lb_USContact, "US"}, {form_->lb_KRContact, "KR"},
                   {form_->lb_JPContact, "JP"}, {form_->lb_EUContact, "EU"},
                   {form_->lb_CNContact, "CN"}, {form_->lb_TWContact, "TW"}};
    // Region "US" reads the setting "SupportPhoneUS" and shows "US: #" with the number behind it.
    // Passing both values in one arg call keeps a percent sign in the number from being taken for
    // a placeholder.
    for (const auto& r : regions) {
        const QString number = ServiceAccess::Setting(QStringLiteral("SupportPhone") + r.region);
        r.label->setText(QStringLiteral("%1: #%2").arg(QLatin1String(r.region), number));
        r.label->setVisible(!number.isEmpty());
    }
    // The US number is used a second time, in a line of its own outside the table above.
    const QString us = ServiceAccess::Setting(QStringLiteral("SupportPhoneUS"));
    form_->lb_ContactUS->setText(QStringLiteral("or call us directly %1 (US)").arg(us));
    form_->lb_ContactUS->setVisible(!us.isEmpty());
    const QString copyright = ServiceAccess::Setting(QStringLiteral("CopyrightNotice"));
    form_->lb_Copyright->setText(copyright.isEmpty()
                                     ? QStringLiteral("\u00a9 Quorvix Inc. All rights reserved.")
                                     : copyright);
}

QUrl About::HelpUrl(const QString& helpBase, int languageIndex) {
    const QUrl url(helpBase + LanguageInfo::At(languageIndex).HelpPath(), QUrl::TolerantMode);
    return IsWebAddress(url) ? url : QUrl();
}

QUrl About::ContactUrl(const QString& webBase, const QString& helpBase, int languageIndex) {
    const QString region = QLatin1String(LanguageInfo::At(languageIndex).contactRegion);
    // The help address is checked on its own because it ends up only in the query of the final
    // address, where a bad one would go unnoticed by the check of the whole.
    const QUrl help(helpBase, QUrl::TolerantMode);
    if (!IsWebAddress(help)) return QUrl();
    // For a region text "us" the path begins with "us/signin" and the return address ends in
    // "/us/Help/ticket/home".
    const QUrl url(
        webBase + region + "/signin?returnUrl=" + helpBase + "/" + region + "/Help/ticket/home",
        QUrl::TolerantMode);
    return IsWebAddress(url) ? url : QUrl();
}

// Settings and language index are read at the click, so the page follows the current language even
// when the panel's texts were made earlier.
void About::BtnHelp_Clicked() {
    const QUrl url = HelpUrl(ServiceAccess::Setting(QStringLiteral("HelpSiteAddress")),
                             translation_->GetLanguageIndex());
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

void About::BtnContact_Clicked() {
    const QUrl url = ContactUrl(ServiceAccess::Setting(QStringLiteral("MainWebSiteAddress")),
                                ServiceAccess::Setting(QStringLiteral("HelpSiteAddress")),
                                translation_->GetLanguageIndex());
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

void About::OnOtherNumber_Clicked() {
    // isHidden tells the frame's own state; isVisible would also depend on whether the panel
    // around it is shown.
    if (form_->frame_Number->isHidden()) {
        form_->btn_OtherNumber->setText(QStringLiteral("Contact number for other countries <<"));
        form_->frame_Number->show();
    } else {
        form_->btn_OtherNumber->setText(QStringLiteral("Contact number for other countries >>"));
        form_->frame_Number->hide();
    }
}

void About::CentreOnParent() {
    // Positions are relative to the parent: a panel 348 wide in a parent 1000 wide goes to x = 500
    // - 174 = 326. Without a parent the position is left alone.
    if (QWidget* parent = parentWidget())
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

// Centred again at each show, as the parent may have changed its size since construction.
void About::showEvent(QShowEvent* event) {
    CentreOnParent();
    QWidget::showEvent(event);
}
