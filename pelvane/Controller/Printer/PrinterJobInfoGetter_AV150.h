#pragma once
// Job records of printer type 2 (Arvo150 vR): the first three views.
#include "Controller/Printer/PrinterJobInfoGetter.h"

class PrinterJobInfoGetter_AV150 : public PrinterJobInfoGetter {
    Q_OBJECT

  public:
    using PrinterJobInfoGetter::PrinterJobInfoGetter;

  protected:
    bool ReadJob(int index, QJsonObject& record) override;
};
