/*
 * Reads four views in order; the first failed query skips those after it.
 */
#include "Controller/Printer/PrinterJobInfoGetter_ZUF.h"

bool PrinterJobInfoGetter_ZUF::ReadJob(int index, QJsonObject& record) {
    return ReadInfo1(index, record) && ReadInfo2(index, record) && ReadInfo3(index, record) &&
           ReadInfo4(index, record);
}
