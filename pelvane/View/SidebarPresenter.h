#pragma once
// The logic of the side bar: status polling of the connected printer and the
// remaining-time estimate of a running job.
#include <QObject>
#include <QTimer>

class PrinterControlRefactoring;
class Sidebar;

class SidebarPresenter : public QObject {
    Q_OBJECT

  public:
    SidebarPresenter(Sidebar* sidebar, PrinterControlRefactoring* control);

    /// Starts the 2000 ms status timer; nothing when the status cannot be read.
    void StartMonitoring();
    void StopMonitoring();
    bool IsMonitoring() const { return timer_.isActive(); }
    /// Restarts the remaining-time estimate.
    void SetJobEstimation(int layers, int totalSeconds);
    int EstimatedLayers() const { return layers_; }
    int EstimatedSeconds() const { return totalSeconds_; }
    /// Shows name, type and state of the current printer.
    void UpdatePrinterInfo();
    /// The last visibility the side bar reported; true at start.
    bool IsSidebarVisible() const { return visible_; }

  private:
    Sidebar* sidebar_;
    PrinterControlRefactoring* control_;
    QTimer timer_;
    bool visible_ = true;
    int layers_ = 0;
    int totalSeconds_ = 0;
};
