#pragma once
// The slice page of the tool bar: the printer and the print settings the
// next job is built with, the toggle of the print-settings pop-up, and the
// slice button, which warns about models without supports on the ZQF tank
// and then slices the visible models into a print job.
//
// The page keeps no model data: it reads the printer control, the scene and
// the support registry at each refresh. It reaches them through its parent,
// the main window. GUI thread only.
#include <QWidget>

#include <functional>
#include <memory>

#include "Controller/SceneTypes.h"
#include "Jovvxn/ResinData.h"

namespace Ui {
class ToolSlice;
}
class Translation;
class View3DControl;
class main_jov;

class ToolSlice : public QWidget {
    Q_OBJECT

  public:
    /// The print-settings pop-up as the page drives it: show loads the
    /// current printer and settings into it and shows it, hide hides it
    /// unless it is hidden. Its owner connects the pop-up's visibility to
    /// OnPopupFormVisibility and its error codes to OnErrorOccurred.
    struct SettingsPopup {
        std::function<void()> show;
        std::function<void()> hide;
    };
    /// Asks the support question (title, message, Yes and No texts, all
    /// translated); returns AskMessageBox's result: 1 Yes, 2 No, 0 closed.
    using Asker = std::function<int(const QString& title, const QString& message,
                                    const QString& yesText, const QString& noText)>;

    /// parent: the main window.
    explicit ToolSlice(QWidget* parent);
    ~ToolSlice() override;

    /// Replaces the pop-up (none at first: the edit toggle then stays up).
    void SetSettingsPopup(SettingsPopup popup);
    /// Replaces the message box that asks about unsupported models.
    void SetAsker(Asker asker) { asker_ = std::move(asker); }

  signals:
    void signalErrorOccurred(int);

  public slots:
    void OnBtnPrinterEdit_Clicked(bool isCheck);
    void OnBtnSlice_Clicked();
    void OnPopupFormVisibility(bool bVisible);
    void OnErrorOccurred(int code);
    void UpdateLanguage();
    void OnModelOutofBoundaryChanged(bool outside);
    void OnPreviewChanged(bool shown);
    void OnModelVisibleChanged(OBJECTTYPE type);

  protected:
    void mousePressEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void InitializeUi();
    void SetFonts();
    void RefreshPrinterInfo();
    void ShowPrintSettings(int printerType, ResinData settings);
    void RefreshSliceButton();
    /// Under the button: each model that keeps it off because it (or its
    /// supports) reaches past the build volume, and how far.
    void ShowModelsPastPlate();
    /// Asks about each visible model without automatic or manual supports
    /// while the ZQF tank is chosen; false when the user answered No.
    bool ConfirmUnsupportedModels();
    main_jov* Window() const;
    View3DControl* View() const;

    std::unique_ptr<Ui::ToolSlice> ui_;
    Translation* translation_ = nullptr;
    SettingsPopup popup_;
    Asker asker_;
};
