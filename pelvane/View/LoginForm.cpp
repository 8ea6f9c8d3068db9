/*
 * Lets the user sign in, or opens the sign-up page in the browser. The constructor prepares the
 * password reset line and shows either the login frame or the unconnected frame, depending on
 * UserAccount. The login button checks that both fields are filled before passing them to
 * UserAccount, and one shared warning frame reports an empty field until the user types again.
 */
#include "View/LoginForm.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

#include "Common/Translation.h"
#include "Common/WebRegion.h"
#include "Network/ServiceAccess.h"
#include "Network/UserAccount.h"
#include "ui_UserLogin.h"

namespace {
// The setting goes into both an HTML link and a web address, so a path, a quote or an empty text
// is refused and just a host with an optional port of up to five digits passes.
bool IsPlainHost(const QString& host) {
    static const QRegularExpression pattern("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$");
    return pattern.match(host).hasMatch();
}
}  // namespace

LoginForm::LoginForm(QWidget* parent) : QDialog(parent), form_(std::make_unique<Ui::UserLogin>()) {
    form_->setupUi(this);
    // Each raise puts its frame above the earlier ones, so the order matters: frame_Unconnect ends
    // on top.
    form_->frame_Login->raise();
    form_->frame_Title->raise();
    form_->frame->raise();
    form_->frame_Unconnect->raise();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(280, 397);
    // The reset line links the account service only when its host is set.
    const QString host = ServiceAccess::Setting(HostSettingKey());
    // Without a usable host the link tags are removed and their words stay as plain text, so the
    // line cannot open an address that still holds the placeholder.
    QString reset = form_->lb_ForgotPassword->text();
    if (IsPlainHost(host))
        reset.replace("ACCOUNT_HOST", host);
    else
        reset.replace(
            QRegularExpression("<a href=\"[^\"]*\">(?:<span[^>]*>)?(.*?)(?:</span>)?</a>"), "\\1");
    form_->lb_ForgotPassword->setText(reset);
    // The online state is read once, while the form is built.
    if (UserAccount::Instance().IsOnline()) {
        form_->frame_Unconnect->hide();
        form_->frame_warning->hide();
    } else {
        form_->frame_Login->hide();
    }
    connect(form_->btn_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(form_->btn_Retry, &QPushButton::clicked, this, &LoginForm::OnBtnRetry_Clicked);
    connect(form_->btn_UserLogin, &QPushButton::clicked, this, &LoginForm::OnBtnLogin_Clicked);
    connect(form_->btn_UserRegister, &QPushButton::clicked, this,
            &LoginForm::OnBtnRegister_Clicked);
    connect(form_->text_Email, &QLineEdit::textChanged, this, &LoginForm::OnTextEmail_textChanged);
    connect(form_->text_Password, &QLineEdit::textChanged, this,
            &LoginForm::OnTextPassword_textChanged);
}

// Needs the complete Ui::UserLogin, which the header included above provides.
LoginForm::~LoginForm() = default;

QUrl LoginForm::SignUpUrl(const QString& host, int languageIndex) {
    if (!IsPlainHost(host)) return QUrl();
    return QUrl("https://" + host + "/" + GetWebRegionCode(languageIndex) + "/#signup",
                QUrl::TolerantMode);
}

// The email is checked first, so with both fields empty only its warning shows. The checks look
// for empty text alone, not for a valid form of address.
void LoginForm::OnBtnLogin_Clicked() {
    if (form_->text_Email->text().isEmpty()) {
        form_->label_warning->setText(QStringLiteral("Invalid email"));
        form_->frame_warning->move(22, 45);
        form_->frame_warning->show();
        return;
    }
    if (form_->text_Password->text().isEmpty()) {
        form_->label_warning->setText(QStringLiteral("Invalid password"));
        // The same frame serves both warnings and is moved to the field concerned: y is 45 for the
        // email and 83 for the password.
        form_->frame_warning->move(22, 83);
        form_->frame_warning->show();
        return;
    }
    UserAccount::Instance().Login(form_->text_Email->text(), form_->text_Password->text());
}

// Reads the host and the language at each click, so later changes to them count. With no usable
// host the click does nothing.
void LoginForm::OnBtnRegister_Clicked() {
    const QUrl url = SignUpUrl(ServiceAccess::Setting(HostSettingKey()),
                               Translation::Instance()->GetLanguageIndex());
    if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

// Any edit hides the warning, even one about the other field, as both share the frame.
void LoginForm::OnTextEmail_textChanged(const QString&) {
    if (form_->frame_warning->isVisible()) form_->frame_warning->hide();
}

void LoginForm::OnTextPassword_textChanged(const QString&) {
    if (form_->frame_warning->isVisible()) form_->frame_warning->hide();
}

void LoginForm::OnBtnRetry_Clicked() {}
