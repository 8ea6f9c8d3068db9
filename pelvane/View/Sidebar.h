#pragma once
// Drives the printer status panel of the main form's "sideBar": printer card,
// error, print progress, resin and tank frames.
#include <QObject>
#include <QString>

namespace Ui {
class main_jov;
}

class Sidebar : public QObject {
    Q_OBJECT

  public:
    Sidebar(Ui::main_jov* form, QWidget* parent);

    /// Fills the printer card; the status frames show only while connected.
    void ShowPrinter(const QString& name, const QString& statusText, bool connected);
    /// Shows the remaining-time labels of the running job.
    void ShowJobTimes(int elapsedSeconds, int remainingSeconds);
    bool IsVisible() const { return visible_; }

  public slots:
    void onSideBarVisibleChanged(bool visible);

  signals:
    void signalVisibleChanged(bool visible);

  private:
    Ui::main_jov* form_;
    bool visible_ = true;
};
