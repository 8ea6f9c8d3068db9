/*
 * Reads three views in order; the first failed query ends the job.
 */
#include "Controller/Printer/PrinterJobInfoGetter_AV150.h"

bool PrinterJobInfoGetter_AV150::ReadJob(int index, QJsonObject& record) {
    return ReadInfo1(index, record) && ReadInfo2(index, record) && ReadInfo3(index, record);
}
