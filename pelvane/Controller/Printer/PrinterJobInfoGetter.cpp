/*
 * Collects job records in two phases that share lastRead_: ReadNewJobs gathers a batch and
 * remembers its last index, Commit writes that index to the printer. The caller can store the
 * batch in between, and a batch left uncommitted is read again next time. Each query passes
 * through Check, which signals a failure and lets the callers stop at it.
 */
#include "Controller/Printer/PrinterJobInfoGetter.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <cstring>

#include "Common/JovConnectWrapper.h"

namespace {

// The binding passes the float outputs of the third view as int storage.
double FloatOfBits(int bits) {
    // Copies the bit pattern instead of converting the number: 1065353216 (0x3F800000) becomes
    // 1.0.
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return double(value);
}

}  // namespace

PrinterJobInfoGetter::PrinterJobInfoGetter(JovConnectWrapper* binding, const QString& serialNumber,
                                           int printerType)
    : binding_(binding), serialNumber_(serialNumber), printerType_(printerType) {}

bool PrinterJobInfoGetter::Check(int result) {
    if (result == 0) return true;
    qWarning() << "Job record query failed:" << result;
    emit SignalErrorOccurred(result + kLibraryErrorBase);
    return false;
}

bool PrinterJobInfoGetter::ReadNewJobs(QList<QJsonObject>& records) {
    // Drops an earlier uncommitted batch, so a Commit after a failed read has nothing to store.
    lastRead_ = -1;
    if (!binding_) return Check(-1);
    int last = 0;
    if (!Check(binding_->API_GetLastUpdatedIndex(&last))) return false;
    int jobs = 0, finished = 0, failed = 0, cancelled = 0, other = 0;
    if (!Check(binding_->API_GetJobCounter(&jobs, &finished, &failed, &cancelled, &other)))
        return false;
    // A printer whose count went back (reset) starts over.
    if (last < 0 || last > jobs) last = 0;
    // Job indexes start at 1: with last 5 and 30 jobs, records 6 to 15 are read; with last equal
    // to jobs the loop does not run.
    const int end = std::min(jobs, last + kMaxRecordsPerUpdate);
    QList<QJsonObject> read;
    for (int index = last + 1; index <= end; ++index) {
        QJsonObject record{{"SerialNumber", serialNumber_},
                           {"PrinterType", printerType_},
                           {"JobIndex", index},
                           {"Collected", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
        // One failed view discards the whole batch, since records is not touched before the loop
        // is done.
        if (!ReadJob(index, record)) return false;
        read.append(record);
    }
    if (end > last) lastRead_ = end;
    records += read;
    return true;
}

bool PrinterJobInfoGetter::Commit() {
    // Also covers a null binding, with which ReadNewJobs leaves lastRead_ at -1.
    if (lastRead_ < 0) return true;
    if (!Check(binding_->API_SetLastUpdatedIndex(lastRead_))) return false;
    // Reset after success alone: a failed Commit can be repeated, a second one after success does
    // nothing.
    lastRead_ = -1;
    return true;
}

bool PrinterJobInfoGetter::ReadInfo1(int index, QJsonObject& record) {
    int x = 0, y = 0, z = 0, l = 0;
    QString r;
    if (!Check(binding_->API_GetJobInfo1(index, &x, &y, &z, &l, r))) return false;
    record.insert("Info1", QJsonObject{{"X", x}, {"Y", y}, {"Z", z}, {"L", l}, {"R", r}});
    return true;
}

bool PrinterJobInfoGetter::ReadInfo2(int index, QJsonObject& record) {
    int p = 0, t = 0, k = 0, q = 0;
    if (!Check(binding_->API_GetJobInfo2(index, &p, &t, &k, &q))) return false;
    record.insert("Info2", QJsonObject{{"P", p}, {"T", t}, {"K", k}, {"Q", q}});
    return true;
}

bool PrinterJobInfoGetter::ReadInfo3(int index, QJsonObject& record) {
    int e = 0, r = 0, h = 0, a = 0;
    if (!Check(binding_->API_GetJobInfo3(index, &e, &r, &h, &a))) return false;
    // E and A arrive as float bits, R and H as plain integers.
    record.insert("Info3",
                  QJsonObject{{"E", FloatOfBits(e)}, {"R", r}, {"H", h}, {"A", FloatOfBits(a)}});
    return true;
}

bool PrinterJobInfoGetter::ReadInfo4(int index, QJsonObject& record) {
    int v = 0;
    QString i, p1, p2, p3, p4, p5;
    if (!Check(binding_->API_GetJobInfo4(index, &v, i, p1, p2, p3, p4, p5))) return false;
    record.insert("Info4",
                  QJsonObject{{"V", v}, {"I", i}, {"Parts", QJsonArray{p1, p2, p3, p4, p5}}});
    return true;
}
