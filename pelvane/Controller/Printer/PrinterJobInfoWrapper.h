#pragma once
// Collects the connected printer's new job records into the encrypted
// job-record file and uploads that file to the maker's log service, all
// only while the user allows feedback (setting "autoFeedBack"). The file
// holds the records as comma-joined JSON objects, encrypted as the
// open-mode profiles are (AES, the key a setting); it is deleted once an
// upload succeeded and kept otherwise, for the next update. A record is
// marked collected on the printer only once it is stored in the file. The
// upload is an https POST of the file (ServiceAccess: certificates checked).
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PrinterControlRefactoring;
class QNetworkAccessManager;
class QNetworkReply;
class PrinterJobInfoGetter;

class PrinterJobInfoWrapper : public QObject {
    Q_OBJECT

  public:
    /// control: not owned, must outlive the wrapper. Makes the reader of the
    /// current printer type (none for types without job records).
    explicit PrinterJobInfoWrapper(PrinterControlRefactoring* control, QObject* parent = nullptr);
    /// Deletes the reader.
    ~PrinterJobInfoWrapper() override;

    /// Collects, stores and uploads as described above without waiting: the
    /// printer part is one request on the printer's executor, the upload a
    /// network request. Failed printer queries are signalled, then
    /// signalRecordsDone; signalFinished follows once the upload ended too. A
    /// failed store or upload is logged and retried at the next update. Once
    /// per wrapper.
    void Start();

    /// The models whose row has job records: types 1, 2, 4, 5, 6 and 8.
    static bool HasJobRecords(int printerType);
    /// The value of "autoFeedBack" allows feedback ("TRUE" in any case).
    static bool FeedbackAllowed(const QString& value);
    /// Setting names: the host[:port] of the log service (empty: nothing is
    /// sent) and the key of the job-record file.
    static QString LogHostSettingKey() { return QStringLiteral("JobLogServiceHost"); }
    static QString RecordKeySettingKey() { return QStringLiteral("JobRecordKey"); }
    static QString DefaultRecordKey() { return QStringLiteral("QuorvixJobRecord"); }
    /// Log folder / "JobRecords.dat".
    static QString RecordFilePath();
    /// The text of an encrypted job-record file; false when it cannot be
    /// read or decrypted.
    static bool ReadRecordFile(const QString& path, const QString& key, QString& text);

  signals:
    void signalErrorOccurred(int code);
    /// The printer part ended: the printer is free for the job.
    void signalRecordsDone();
    /// Everything ended.
    void signalFinished();

  private:
    static bool StoreRecords(const QString& path, const QString& key, const QString& records);
    /// Starts the upload of the file; false when there is none to make.
    bool StartUpload(const QString& path);
    void OnUploaded(QNetworkReply* reply);

    PrinterControlRefactoring* control_;
    /// Shared with a request that may outlive the wrapper.
    std::shared_ptr<PrinterJobInfoGetter> reader_;
    QNetworkAccessManager* network_ = nullptr;
    QString uploaded_;
};
