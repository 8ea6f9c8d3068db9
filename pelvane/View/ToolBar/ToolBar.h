#pragma once
// The step bar at the left edge of the main window: open, position, support,
// slice and print. It creates the pages of the steps on the main window, shows
// at most one of them, turns the shown page into the 3D view's tool mode and
// passes the pages' error codes and the print page's visibility on.
#include <QFlags>
#include <QWidget>

#include <memory>

#include "Controller/Support/SupportMode.h"
#include "View/ToolBar/ToolPosition.h"

namespace Ui {
class jovToolbar;
}
class QPushButton;
class ToolOpen;
class ToolPrint;
class ToolSlice;
class ToolSupport;
class Translation;

class ToolBar : public QWidget {
    Q_OBJECT

  public:
    enum PageStep { NONE = 0, POSITION = 1, SUPPORT = 2, SLICER = 3, PRINT = 4 };
    Q_ENUM(PageStep)
    enum ToolButton { Non = 0, Open = 1, Position = 2, Support = 4, Slice = 8, Print = 16 };
    Q_DECLARE_FLAGS(ToolButtons, ToolButton)
    Q_FLAG(ToolButtons)

    /// parent: the main window, which also becomes the parent of the pages.
    explicit ToolBar(QWidget* parent);
    ~ToolBar() override;

    PageStep GetPageStep() const { return pageStep_; }
    /// Shows the page of the step and hides the one that was shown; NONE
    /// hides the shown page. The shown page's own step changes nothing.
    void ShowPage(PageStep step);
    /// Enables exactly these step buttons; a shown page whose button became
    /// disabled is closed.
    void SetStepsEnabled(ToolButtons buttons);
    /// Reloads the shown position or support page from the selection.
    void RefreshPage();
    /// Hands a built print-job file to the print page, which starts reading
    /// its job information; signalPrintFileRead follows.
    void LoadPrintFile(const QString& path);
    /// Switches the support page to manual editing, also while it is hidden.
    void SetSupportEditMode();
    /// The support page's next show keeps its mode instead of opening in AUTO.
    void KeepSupportModeOnShow();

    // For the main window's tests.
    /// The enabled step buttons as bits (0 open .. 4 print).
    uint StepsEnabled() const;
    QPushButton* StepButton(int bit) const;
    ToolOpen* OpenPage() const { return openPage_; }
    ToolPosition* PositionPage() const { return positionPage_; }
    ToolSupport* SupportPage() const { return supportPage_; }
    ToolSlice* SlicePage() const { return slicePage_; }
    ToolPrint* PrintPage() const { return printPage_; }

  signals:
    /// The print page's read of the job LoadPrintFile handed it ended: ok
    /// when it read the job information.
    void signalPrintFileRead(bool ok);
    /// A non-zero error code of the slice or print page.
    void signalErrorOccurred(int code);
    /// The print page was shown (true) or hidden (false).
    void signalPrintPageChanged(bool visible);
    /// The shown page changed; sent after the 3D view's modes were set.
    void signalPageVisibleChanged();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private slots:
    void _opentool_Clicked();
    void _positiontool_Clicked();
    void _supporttool_Clicked();
    void _slicertool_Clicked();
    void _printertool_Clicked();
    void btn_Next_Position();
    void btn_Next_Support();
    void btn_Next_Slicer();
    void OnErrorOccurred(int code);
    void OnPrintHiddenChanged(bool hidden);
    void UpdateLanguage();
    void OnPositionPageChanged(ToolPosition::PositionPage page);
    void OnSuppotModeChanegd(SupportMode mode);

  private:
    void SetToolTips();
    /// The page of a step 1 to 4, else null.
    QWidget* PageOf(PageStep step) const;
    /// The first of the position, support, slice and print pages that is not
    /// hidden and is not skip; null when there is none.
    QWidget* FirstShownPage(const QWidget* skip = nullptr) const;
    /// Shows the step's page; the position page is refreshed right after.
    void ShowPageOf(PageStep step);
    void StepButtonClicked(PageStep step);
    void UpdatePageStep();
    void OnPageVisibleChanged(PageStep oldStep, PageStep newStep);
    /// Shared body of the three mouse handlers.
    void ConsumeMouse(QMouseEvent* event);

    int toolTipDuration_ = 3000;  ///< milliseconds
    ToolOpen* openPage_ = nullptr;
    ToolPosition* positionPage_ = nullptr;
    ToolSupport* supportPage_ = nullptr;
    ToolSlice* slicePage_ = nullptr;
    ToolPrint* printPage_ = nullptr;
    std::unique_ptr<Ui::jovToolbar> ui_;
    Translation* translation_ = nullptr;  ///< process-wide, not owned
    PageStep pageStep_ = NONE;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ToolBar::ToolButtons)
