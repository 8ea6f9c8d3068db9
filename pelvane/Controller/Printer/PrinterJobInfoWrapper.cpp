/*
 * Moves a printer's job records into a local file and uploads that file. Start queues one call
 * that asks for the printer's status, reads the new records, stores them and commits the printer's
 * index; its result decides between an upload and an immediate end. Each path through Start emits
 * signalRecordsDone when the printer is no longer needed and signalFinished at the very end, which
 * comes from OnUploaded once an upload has started. The constructor picks the reader that knows
 * the views of the printer's family.
 */
#include "Controller/Printer/PrinterJobInfoWrapper.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/PathHelper.h"
#include "Controller/Printer/JobRecordFile.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobInfoGetter_AV150.h"
#include "Controller/Printer/PrinterJobInfoGetter_Z10A.h"
#include "Controller/Printer/PrinterJobInfoGetter_ZUF.h"
#include "Controller/Printer/PrinterModels.h"
#include "Network/ServiceAccess.h"
#include "Setting/SettingKeys.h"

namespace {

constexpr int kUploadTimeoutMs = 15000;

// The registry reports a failure by throwing a C string; the default then stands in for the value.
QString ReadSetting(const QString& key, const QString& defaultValue = QString()) {
    try {
        return JovConfigWrapper::Instance().getSettingsRegistry(key, defaultValue).trimmed();
    } catch (const char* message) {
        qWarning() << message;
        return defaultValue;
    }
}

QString RecordKey() {
    const QString key = ReadSetting(PrinterJobInfoWrapper::RecordKeySettingKey(),
                                    PrinterJobInfoWrapper::DefaultRecordKey());
    // A setting of blanks is trimmed to nothing and would give an empty key, so it counts as not
    // set.
    return key.isEmpty() ? PrinterJobInfoWrapper::DefaultRecordKey() : key;
}

}  // namespace

PrinterJobInfoWrapper::PrinterJobInfoWrapper(PrinterControlRefactoring* control, QObject* parent)
    : QObject(parent), control_(control) {
    const int type = control->GetPrinterType();
    const QString serial = control->GetSerialNumber();
    // reader_ stays null here, and Start then ends without asking the printer.
    if (!HasJobRecords(type)) return;
    switch (PrinterModelOf(type).family) {
        case PrinterFamily::Z10A:
            reader_ = std::make_shared<PrinterJobInfoGetter_Z10A>(control->GetConnectWrapper(),
                                                                  serial, type);
            break;
        case PrinterFamily::Av150:
            reader_ = std::make_shared<PrinterJobInfoGetter_AV150>(control->GetConnectWrapper(),
                                                                   serial, type);
            break;
        default:
            reader_ = std::make_shared<PrinterJobInfoGetter_ZUF>(control->GetConnectWrapper(),
                                                                 serial, type);
            break;
    }
    connect(reader_.get(), &PrinterJobInfoGetter::SignalErrorOccurred, this, [this](int code) {
        // The reader adds 0x2FFF to a failed result, so a result of -0x2FFF would arrive as 0,
        // which is not passed on as an error.
        if (code != 0) emit signalErrorOccurred(code);
    });
}

PrinterJobInfoWrapper::~PrinterJobInfoWrapper() = default;

bool PrinterJobInfoWrapper::HasJobRecords(int printerType) {
    return PrinterModelOf(printerType).hasJobRecords;
}

bool PrinterJobInfoWrapper::FeedbackAllowed(const QString& value) {
    // Accepts " true " or "True"; an empty value, "1" or "yes" means no.
    return value.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

QString PrinterJobInfoWrapper::RecordFilePath() {
    return PathCombine(GetLogFolderPath(), QStringLiteral("JobRecords.dat"));
}

bool PrinterJobInfoWrapper::ReadRecordFile(const QString& path, const QString& key, QString& text) {
    return JobRecordFile::Read(path, key, text);
}

bool PrinterJobInfoWrapper::StoreRecords(const QString& path, const QString& key,
                                         const QString& records) {
    return JobRecordFile::Store(path, key, records);
}

// True means a request is under way and OnUploaded will emit signalFinished; on false the caller
// has to emit it.
bool PrinterJobInfoWrapper::StartUpload(const QString& path) {
    const QString host = ServiceAccess::Setting(LogHostSettingKey());
    if (host.isEmpty()) {
        qInfo() << "Job records not uploaded: no log service host is set.";
        return false;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sn"),
                       QString::fromLatin1(QUrl::toPercentEncoding(control_->GetSerialNumber())));
    const QUrl url = ServiceAccess::ServiceUrl(
        host, QStringLiteral("/Quorvix/Members/api2/UploadJobRecords"), query);
    if (url.isEmpty()) {
        qWarning() << "Job records not uploaded: the log service host setting is not a host.";
        return false;
    }
    QFile file(path);
    // The size is checked before the whole file is read into memory. A file that is refused stays
    // on disk.
    if (!file.open(QIODevice::ReadOnly) || file.size() > JobRecordFile::kMaxBytes) return false;
    const QByteArray body = file.readAll();
    file.close();

    QNetworkRequest request = ServiceAccess::SecureRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    request.setTransferTimeout(kUploadTimeoutMs);
    network_ = new QNetworkAccessManager(this);
    network_->setProxy(QNetworkProxy::NoProxy);
    // Kept for OnUploaded, which removes this file after a successful upload.
    uploaded_ = path;
    QNetworkReply* reply = network_->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnUploaded(reply); });
    return true;
}

void PrinterJobInfoWrapper::OnUploaded(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Just status 200 counts: a 204 is no network error, yet the file is kept.
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    if (!ok) qWarning() << "Job records not uploaded:" << status << reply->errorString();
    reply->deleteLater();
    // After a failure the file stays, and a later Start that gets as far as the upload sends it
    // again.
    if (ok) QFile::remove(uploaded_);
    emit signalFinished();
}

void PrinterJobInfoWrapper::Start() {
    // Runs after a successful read even when it brought no new records, since the file may still
    // hold those of an earlier run whose upload failed.
    const auto done = [this] {
        emit signalRecordsDone();
        const QString path = RecordFilePath();
        if (!QFile::exists(path) || !StartUpload(path)) emit signalFinished();
    };
    if (!reader_ || !FeedbackAllowed(ServiceAccess::Setting(AutoFeedBackKey()))) {
        // Queued, so that both signals come after Start has returned and a caller may connect to
        // them after the call.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit signalRecordsDone();
                emit signalFinished();
            },
            Qt::QueuedConnection);
        return;
    }
    // The two outcomes above kNoPrinter mean that the printer answered its status query.
    enum : int { kNoPrinter = -1, kStored = 0, kNotStored = 1 };
    // The call holds its own reference, so the reader outlives this object if that is destroyed
    // while the call is waiting or running.
    std::shared_ptr<PrinterJobInfoGetter> reader = reader_;
    const QString path = RecordFilePath();
    const QString key = RecordKey();
    // All printer queries and the store, in one turn of the executor.
    control_->AskAsync(
        [reader, path, key](JovConnectWrapper& binding) {
            int raw = 0;
            // Asked first to tell a printer that is gone from one whose record query failed.
            if (binding.API_GetPrinterStatus(&raw) != 0) return int(kNoPrinter);
            QList<QJsonObject> records;
            if (!reader->ReadNewJobs(records)) return int(kNotStored);
            if (!records.isEmpty()) {
                QStringList texts;
                for (const QJsonObject& record : records)
                    texts << QString::fromUtf8(
                        QJsonDocument(record).toJson(QJsonDocument::Compact));
                // The objects are joined without enclosing brackets, as {...},{...}. Storing comes
                // before Commit: the other way round, a failed write would lose records the
                // printer already counts as collected.
                if (!StoreRecords(path, key, texts.join(','))) {
                    qWarning() << "Job records not stored; they stay on the printer.";
                    return int(kNotStored);
                }
                // After a failed commit the printer's index has not been confirmed, so the run
                // reports kNotStored and skips the upload.
                if (!reader->Commit()) return int(kNotStored);
            }
            return int(kStored);
        },
        this,
        [this, done](int result) {
            if (result == kStored) return done();
            // A printer that answered no status is gone; one that answers
            // slowly past the bound keeps its records for the next update.
            if (result == kNoPrinter)
                control_->LoseConnection("Job records: the printer does not answer:", result);
            else if (result != kNotStored)
                qWarning() << "Job records not read within" << control_->GetCallTimeoutMs()
                           << "ms; they stay on the printer.";
            // kNotStored gets here without a further message, because the reader has signalled the
            // failed query or the store has logged its own.
            emit signalRecordsDone();
            emit signalFinished();
        });
}
