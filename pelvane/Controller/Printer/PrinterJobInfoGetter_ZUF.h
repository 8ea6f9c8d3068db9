#pragma once
// Job records of printer types 4, 5, 6 and 8: all four views.
#include "Controller/Printer/PrinterJobInfoGetter.h"

class PrinterJobInfoGetter_ZUF : public PrinterJobInfoGetter {
    Q_OBJECT

  public:
    using PrinterJobInfoGetter::PrinterJobInfoGetter;

  protected:
    bool ReadJob(int index, QJsonObject& record) override;
};
