#pragma once
// The print page: shows a finished print job and sends it to the printer.
//
// This build shows the page's title only; the job information, printing and
// saving come with the print work.
#include <QString>
#include <QWidget>

class QLabel;

class ToolPrint : public QWidget {
    Q_OBJECT

  public:
    /// parent: the main window.
    explicit ToolPrint(QWidget* parent);

    /// Reads the job information of a print-job file; false when it cannot.
    bool LoadPrintFile(const QString& path);

  signals:
    void signalErrorOccurred(int code);
    /// true when the page was hidden, false at the end of each show.
    void signalHiddenChanged(bool isHidden);

  protected:
    void mousePressEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QLabel* title_ = nullptr;
};
