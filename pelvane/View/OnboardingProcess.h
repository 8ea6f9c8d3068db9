#pragma once
// The onboarding wizard laid over the dimmed main window at start and after
// a change of printer model. Its main page picks the printer and the print
// settings; for the Arvo120 vR a second page imports and picks calibration
// files beside a two-picture guide that turns every five seconds. Every list
// and rule belongs to the settings model, built anew at each first show.
#include <QWidget>

#include <functional>
#include <memory>

#include "Controller/Printer/SearchingResult.h"

class DCFStatusTimer;
class DcfStore;
class OnBoardingProcessPresenter;
class QComboBox;
class Translation;

namespace Ui {
class OnboardingProcess;
}

class OnboardingProcess : public QWidget {
    Q_OBJECT

  public:
    /// parent: the main window, whose 3D view holds the printer control the
    /// model uses (any other parent works without a printer control).
    explicit OnboardingProcess(QWidget* parent = nullptr);
    ~OnboardingProcess() override;

    /// The printer to start from; type 12 searches the printers.
    void SetPrinter(const SearchingResult& printer);
    SearchingResult Printer() const { return startPrinter_; }
    /// The model of the current showing; null before the first show.
    OnBoardingProcessPresenter* Model() const { return model_.get(); }
    int HelpPage() const { return helpPage_; }
    /// The USB search of the first showing runs: the printer list says so
    /// and Start waits for its answer.
    bool IsSearching() const { return searching_; }
    /// Picks the calibration file to import; empty when cancelled. The
    /// default runs a file dialog.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    /// The calibration-file store the next model uses (not owned); null is
    /// the program's store.
    void SetDcfStore(DcfStore* store) { dcfStore_ = store; }

  public slots:
    void CloseOnboarding();
    void BtnStart_Click();
    void BtnDcfPage_Click();
    void BtnImport_Clicked();
    void BtnRemove_Clicked();
    void BtnBack_Clicked();
    void BtnPageBack_Clicked();
    void BtnPageNext_Clicked();
    void BtnPage1_Clicked();
    void BtnPage2_Clicked();
    void OnPageChanged();
    void UpdateLanguage();
    void CbSelectPrinter_CurrentIndexChanged(int index);
    void CbMaterial_CurrentIndexChanged(int index);
    void CbResinModel_CurrentIndexChanged(int index);
    void CbLayerHeight_CurrentIndexChanged(int index);
    void CbQuality_CurrentIndexChanged(int index);
    void CbTank_CurrentIndexChanged(int index);
    void CbProfile_CurrentIndexChanged(int index);
    void CbDcfFile_CurrentIndexChanged(int index);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using TextOf = QString (OnBoardingProcessPresenter::*)(int) const;
    void Refill(QComboBox* box, int count, TextOf text);
    void RefillDcf(QComboBox* box);
    void ShowPage(bool dcfPage);
    void ShowHelpPage(int page);
    /// Commits the choice to the model, the 3D view's height limit, and
    /// closes.
    void ApplyAndClose();
    int SelectedPrinterType() const;
    /// Lists the model's printers and selects the default one.
    void FillPrinters();
    /// The printer at index and its lists, connecting it when asked.
    void ShowPrinter(int index, bool connect);

    std::unique_ptr<OnBoardingProcessPresenter> model_;
    SearchingResult startPrinter_;
    bool firstShow_ = true;
    bool searching_ = false;
    bool showingPrinter_ = false;
    /// The printer control's end of a connect, while a model is shown.
    QMetaObject::Connection connectFinished_;
    Translation* translation_;
    std::unique_ptr<Ui::OnboardingProcess> ui_;
    std::unique_ptr<DCFStatusTimer> pageTimer_;
    int helpPage_ = 0;
    bool skipNextTick_ = false;
    DcfStore* dcfStore_ = nullptr;
    FileChooser chooser_;
};
