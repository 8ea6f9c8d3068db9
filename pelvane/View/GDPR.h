#pragma once
// The privacy consent dialog: a notice on the updated privacy policy in the
// current language, and the choice to allow or disable automatic feedback.
#include <QDialog>
#include <QString>

#include <memory>

class Translation;
namespace Ui {
class gdpr;
}

class GDPR : public QDialog {
    Q_OBJECT

  public:
    /// ALLOWED and DISABLED are the buttons; NO_ANSWER is a dialog closed
    /// without either (Escape, the window closed), which must store nothing.
    enum Choice { NO_ANSWER = -1, ALLOWED = 0, DISABLED = 1 };

    explicit GDPR(QWidget* parent = nullptr);
    ~GDPR() override;

    /// Raises and runs the dialog modally; returns the choice.
    int ShowModal();

    /// The notice of the form with the policy host and contact address put
    /// in; without a host the policy words lose their link, without an
    /// address the contact paragraph is left out.
    static QString FillNotice(QString html, const QString& policyHost, const QString& email);
    /// Settings naming the privacy-policy web host and the contact address.
    static QString PolicyHostSettingKey() { return QStringLiteral("PrivacyPolicyHost"); }
    static QString ContactEmailSettingKey() { return QStringLiteral("PrivacyContactEmail"); }

  public slots:
    void OnAllowClicked();
    void OnDisableClicked();
    void UpdateLanguage();

  private:
    std::unique_ptr<Ui::gdpr> form_;
    Translation* translation_ = nullptr;
    int choice_ = ALLOWED;
    bool answered_ = false;
};
