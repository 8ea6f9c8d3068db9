#pragma once
// The about panel over the dimmed main window: the edition's icon, name and
// version and, in the Pelvane Zerin edition, the Help Center and Contact Us
// pages of the user's region, the support telephone numbers and the
// copyright notice. Its texts are read once, when it is built.
//
// Settings (empty by default: the page buttons open nothing, a number that
// is not set is not shown): "HelpSiteAddress" (scheme and host, no trailing
// slash), "MainWebSiteAddress" (scheme and host, ending in "/"),
// "SupportPhoneUS", "SupportPhoneKR", "SupportPhoneJP", "SupportPhoneEU",
// "SupportPhoneCN", "SupportPhoneTW" and "CopyrightNotice".
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class Translation;
namespace Ui {
class AboutForm;
}

class About : public QWidget {
    Q_OBJECT

  public:
    explicit About(QWidget* parent);
    ~About() override;

    /// The help page of a language index on the help site.
    static QUrl HelpUrl(const QString& helpBase, int languageIndex);
    /// The contact page: a sign-in of the main web site that returns to the
    /// help site's ticket page of the region.
    static QUrl ContactUrl(const QString& webBase, const QString& helpBase, int languageIndex);

  public slots:
    void BtnHelp_Clicked();
    void BtnContact_Clicked();
    void OnOtherNumber_Clicked();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CentreOnParent();
    void FillSupportTexts();

    std::unique_ptr<Ui::AboutForm> form_;
    Translation* translation_ = nullptr;
};
