/*
 * Reads two views in order; a failed first skips the second.
 */
#include "Controller/Printer/PrinterJobInfoGetter_Z10A.h"

bool PrinterJobInfoGetter_Z10A::ReadJob(int index, QJsonObject& record) {
    return ReadInfo1(index, record) && ReadInfo2(index, record);
}
