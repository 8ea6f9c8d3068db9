#pragma once
// The printer status side bar: shows what its presenter tells it in the
// widgets of the main window's form (printer box, information drawer, error
// box, printing box with the progress ring, resin and tank boxes). It owns
// none of those widgets. Of its own it handles the drawer button, fonts and
// texts on a language change, and passes the main window's visibility
// signal on.
#include <QObject>
#include <QString>

class QFontMetrics;

#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/TankType.h"

namespace Ui {
class main_jov;
}
class QWidget;
class Translation;

namespace SidebarRules {

/// Remaining minutes below which the time left reads as "less than".
constexpr int kMinutesThreshold = 5;

/// The coarse step of the resin level bar.
struct ResinLevelStep {
    int value;           ///< bar value, 0..100
    const char* colour;  ///< chunk colour
};
ResinLevelStep ResinLevelStepOf(int remainingPercent);
QString ResinLevelStyle(const ResinLevelStep& step);

/// The resin line, and whether the level bar is shown: both texts are needed.
struct ResinLine {
    QString text;
    bool levelShown;
};
ResinLine ResinLineOf(const QString& name, const QString& code, const QString& unknownText);

/// line (ResinLineOf of name and code) as it fits roomPx in metrics: whole
/// when it fits; else the name elided at its right, so that " - code" stays
/// whole (the code tells the resins of one name apart); a line without both
/// texts, or a room too narrow for the code, is elided at its right.
QString FitResinLine(const QString& name, const QString& code, const QString& line,
                     const QFontMetrics& metrics, int roomPx);

/// lessThanText with its first "%p%" replaced by the threshold when the
/// seconds are below threshold minutes, else the seconds as "HHh:MMm:SSs".
QString EstimatedTimeLeftText(int seconds, int thresholdMinutes, const QString& lessThanText);

/// Colour of the status text.
const char* StatusColourOf(int status);
QString StatusStyleOf(int status);

/// What the tank box shows of a known tank (0, 1 or 2); false for others.
struct TankLook {
    const char* code;     ///< a fixed code, or null: the text of codeKey
    const char* codeKey;  ///< null when code is set
    const char* filmKey;  ///< null: no film name
    const char* image;    ///< null: the icon is hidden
};
bool TankLookOf(int tank, TankLook& look);

}  // namespace SidebarRules

class Sidebar : public QObject {
    Q_OBJECT

  public:
    /// form: the main window's designer form (not owned); parent: the main
    /// window, whose signalSideBarVisibleChanged(bool) is followed when it is
    /// a main_jov.
    Sidebar(Ui::main_jov* form, QWidget* parent);

    /// Status text; on a change also its colour, the ring's colour and,
    /// unless it is the error status, empty error texts.
    void SetStatus(PrinterStatus status);
    /// The status reads as a job being sent (until the next SetStatus).
    void ShowSending();
    void SetPrinterInfo(int printerType, const QString& serialNumber, int connectorKind,
                        const QString& engineVersion);
    /// "name - code"; the unknown-resin text without the level bar unless
    /// both are given. The line is fitted to the label's width, again
    /// whenever the label is resized; its tool tip is the whole line.
    void SetResin(const QString& name, const QString& code);
    void SetResinLevel(int remainingPercent);
    /// Unknown tank values change nothing.
    void SetTank(TankType tank);
    void SetTankVisible(bool visible);
    void SetError(const QString& code, const QString& message);
    void SetErrorVisible(bool visible);
    void SetPrintingVisible(bool visible);
    /// The printing box is on screen (it and the panels holding it shown).
    bool IsPrintingVisible() const;
    void SetElapsedTime(int seconds);
    void SetEstimatedTimeLeft(int seconds);
    void SetPrintProgress(int percent);

    int LastStatus() const { return lastStatus_; }

  public slots:
    /// Fonts and fixed texts, then signalRefreshUIContent().
    void UpdateLanguage();
    void BtnInfoDrawer_Toggled(bool checked);
    void onSideBarVisibleChanged(bool visible);

  signals:
    void signalVisibleChanged(bool visible);
    /// Asks the presenter to send the variable texts again.
    void signalRefreshUIContent();

  protected:
    /// Fits the resin line again when its label's width changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Shows the last resin line, fitted to its label's width.
    void ShowResinLine();
    /// Shows text as the printer status, in the largest size that fits.
    void SetStatusText(const QString& text);
    void SetFonts();
    void InitProgressBar();
    void ClearErrorTexts();
    QString Text(const char* key) const;

    int lastStatus_ = PRINTER_STATUS_UNCONNECTED;
    QString resinName_;
    QString resinCode_;
    Ui::main_jov* form_;
    Translation* translation_;
    int minutesThreshold_ = SidebarRules::kMinutesThreshold;
};
