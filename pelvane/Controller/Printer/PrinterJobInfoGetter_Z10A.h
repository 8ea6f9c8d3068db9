#pragma once
// Job records of printer type 1 (Zerin 1.0A): the first two views.
#include "Controller/Printer/PrinterJobInfoGetter.h"

class PrinterJobInfoGetter_Z10A : public PrinterJobInfoGetter {
    Q_OBJECT

  public:
    using PrinterJobInfoGetter::PrinterJobInfoGetter;

  protected:
    bool ReadJob(int index, QJsonObject& record) override;
};
