#pragma once
// The step tool bar of the main window: open, position, support, slice and
// print, each step button opening its tool page beside the bar.
//
// The pages of this build show their title only; their tools come with the
// scene, support, slicing and printing work.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class ToolBar : public QWidget {
    Q_OBJECT

  public:
    enum PageStep { NONE = 0, POSITION = 1, SUPPORT = 2, SLICER = 3, PRINT = 4 };
    Q_ENUM(PageStep)

    explicit ToolBar(QWidget* parent);

    PageStep GetPageStep() const { return page_; }
    /// Shows that page (1 to 4) and hides the open one.
    void ShowPage(PageStep step);
    /// Bit 0 open, 1 position, 2 support, 3 slice, 4 print; a page whose
    /// button becomes disabled is hidden.
    void SetStepsEnabled(uint mask);
    uint StepsEnabled() const { return mask_; }
    void RefreshPage();
    /// Hands a finished print-job file to the print page; false when its
    /// header cannot be read.
    bool LoadPrintFile(const QString& path);
    void KeepSupportModeOnShow() { keepSupportMode_ = true; }
    void SetSupportEditMode() { supportEditMode_ = true; }
    QPushButton* StepButton(int bit) const { return buttons_[bit]; }

  signals:
    void signalErrorOccurred(int code);
    void signalPrintPageChanged(bool visible);
    void signalPageVisibleChanged();

  private:
    void OnStepClicked(int bit);
    void HidePage();

    QPushButton* buttons_[5] = {};
    QFrame* pagePanel_ = nullptr;
    QLabel* pageTitle_ = nullptr;
    PageStep page_ = NONE;
    uint mask_ = 0x1f;
    bool keepSupportMode_ = false;
    bool supportEditMode_ = false;
};
