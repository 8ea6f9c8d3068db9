#pragma once
// The onboarding wizard that opens over the dimmed main window at every start
// and after a printer-type change: it starts from the given printer.
#include <QWidget>

#include "Controller/Printer/SearchingResult.h"

class QLabel;

class OnboardingProcess : public QWidget {
    Q_OBJECT

  public:
    explicit OnboardingProcess(QWidget* parent = nullptr);

    void SetPrinter(const SearchingResult& printer);
    SearchingResult Printer() const { return printer_; }

  protected:
    /// Centres the wizard on the main window.
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* printerLabel_;
    SearchingResult printer_;
};
