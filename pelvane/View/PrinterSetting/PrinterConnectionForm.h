#pragma once
// The printer connection dialog: choose the printer to work with. This build
// offers the printer models as virtual printers (no connection); searching
// for printers on USB and the network comes with the connection library.
#include <QWidget>

#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/SearchingResult.h"

class QComboBox;

class PrinterConnectionForm : public QWidget {
    Q_OBJECT

  public:
    explicit PrinterConnectionForm(QWidget* parent = nullptr);

    void SetCurrentPrinter(const SearchingResult& printer);
    /// Chooses the model of type as a virtual printer: asks first through
    /// signalPrinterTypeChangeRequest when the type differs from the current
    /// one and goes on only when allowed.
    void ChoosePrinter(PrinterType type);

  signals:
    void signalPrinterTypeChangeRequest(PrinterType type, bool& allow);
    void signalConnectToPrinter(SearchingResult printer);

  private:
    QComboBox* models_;
    SearchingResult current_;
};
