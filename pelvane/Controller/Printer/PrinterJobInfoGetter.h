#pragma once
// Reads the job records a printer keeps that the program has not collected
// yet: the printer counts its jobs (W of the job counters) and stores the
// index of the last record collected. Records are read oldest first, at
// most kMaxRecordsPerUpdate at a time, each as one JSON object; the views
// of a record the printer family offers are chosen by the subclass.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class JovConnectWrapper;

class PrinterJobInfoGetter : public QObject {
    Q_OBJECT

  public:
    /// Offset added to a failed result of the connection library.
    static constexpr int kLibraryErrorBase = 0x2FFF;
    /// Records read by one update; the rest follow at the next one.
    static constexpr int kMaxRecordsPerUpdate = 10;

    /// binding: not owned; must outlive the reader.
    PrinterJobInfoGetter(JovConnectWrapper* binding, const QString& serialNumber, int printerType);

    /// Appends the records after the printer's last collected index; false
    /// when a query failed (signalled as result + 0x2FFF), records then
    /// unchanged.
    bool ReadNewJobs(QList<QJsonObject>& records);
    /// Stores on the printer that the records read last are collected;
    /// nothing when none were read.
    bool Commit();

  signals:
    void SignalErrorOccurred(int code);

  protected:
    /// Fills record with the views of job index; false on a failed query.
    virtual bool ReadJob(int index, QJsonObject& record) = 0;

    bool ReadInfo1(int index, QJsonObject& record);
    bool ReadInfo2(int index, QJsonObject& record);
    bool ReadInfo3(int index, QJsonObject& record);
    bool ReadInfo4(int index, QJsonObject& record);

  private:
    /// True for 0; otherwise signals result + 0x2FFF.
    bool Check(int result);

    JovConnectWrapper* binding_;
    QString serialNumber_;
    int printerType_;
    int lastRead_ = -1;
};
