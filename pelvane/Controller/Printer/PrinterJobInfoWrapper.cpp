#include "Controller/Printer/PrinterJobInfoWrapper.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>

#include "Common/JovConfigWrapper.h"
#include "Common/JovCryptology.h"
#include "Common/PathHelper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobInfoGetter_AV150.h"
#include "Controller/Printer/PrinterJobInfoGetter_Z10A.h"
#include "Controller/Printer/PrinterJobInfoGetter_ZUF.h"
#include "Controller/Printer/PrinterModels.h"
#include "Network/ServiceAccess.h"
#include "Setting/SettingKeys.h"

namespace {

constexpr int kUploadTimeoutMs = 15000;
constexpr qint64 kMaxRecordFileBytes = 16 * 1024 * 1024;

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
    return key.isEmpty() ? PrinterJobInfoWrapper::DefaultRecordKey() : key;
}

}  // namespace

PrinterJobInfoWrapper::PrinterJobInfoWrapper(PrinterControlRefactoring* control, QObject* parent)
    : QObject(parent), control_(control) {
    const int type = control->GetPrinterType();
    const QString serial = control->GetSerialNumber();
    if (!HasJobRecords(type)) return;
    switch (PrinterModelOf(type).family) {
        case PrinterFamily::Z10A:
            reader_ = new PrinterJobInfoGetter_Z10A(control->GetConnectWrapper(), serial, type);
            break;
        case PrinterFamily::Av150:
            reader_ = new PrinterJobInfoGetter_AV150(control->GetConnectWrapper(), serial, type);
            break;
        default:
            reader_ = new PrinterJobInfoGetter_ZUF(control->GetConnectWrapper(), serial, type);
            break;
    }
    connect(reader_, &PrinterJobInfoGetter::SignalErrorOccurred, this, [this](int code) {
        if (code != 0) emit signalErrorOccurred(code);
    });
}

PrinterJobInfoWrapper::~PrinterJobInfoWrapper() {
    delete reader_;
}

bool PrinterJobInfoWrapper::HasJobRecords(int printerType) {
    return PrinterModelOf(printerType).hasJobRecords;
}

bool PrinterJobInfoWrapper::FeedbackAllowed(const QString& value) {
    return value.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

QString PrinterJobInfoWrapper::RecordFilePath() {
    return PathCombine(GetLogFolderPath(), QStringLiteral("JobRecords.dat"));
}

bool PrinterJobInfoWrapper::ReadRecordFile(const QString& path, const QString& key, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordFileBytes) return false;
    const QString cipher = QString::fromLatin1(file.readAll()).trimmed();
    if (cipher.isEmpty()) {
        text.clear();
        return true;
    }
    try {
        text = JovCryptology::Instance().Decrypt_AES_ECB_PKSC7_BASE64(cipher, key);
    } catch (const char* message) {
        qWarning() << message;
        return false;
    }
    return !text.isEmpty();
}

bool PrinterJobInfoWrapper::StoreRecords(const QString& records) {
    const QString path = RecordFilePath();
    const QString key = RecordKey();
    QString text;
    if (QFile::exists(path) && !ReadRecordFile(path, key, text)) {
        // Kept aside, never overwritten: it may still be read with its key.
        const QString aside = path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        qWarning() << "Job record file cannot be read; moved to" << aside;
        if (!QFile::rename(path, aside)) return false;
        text.clear();
    }
    if (!text.isEmpty()) text += ',';
    text += records;
    QString cipher;
    try {
        cipher = JovCryptology::Instance().Encrypt_AES_ECB_PKSC7_BASE64(text, key);
    } catch (const char* message) {
        qWarning() << message;
        return false;
    }
    if (cipher.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(cipher.toLatin1());
    return file.commit();
}

bool PrinterJobInfoWrapper::Upload(const QString& path) {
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
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordFileBytes) return false;
    const QByteArray body = file.readAll();
    file.close();

    QNetworkRequest request = ServiceAccess::SecureRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    watchdog.start(kUploadTimeoutMs);
    if (reply->isRunning()) loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    if (!ok) qWarning() << "Job records not uploaded:" << status << reply->errorString();
    delete reply;
    return ok;
}

void PrinterJobInfoWrapper::UpdateJobInfo() {
    if (!reader_) return;
    if (!FeedbackAllowed(ServiceAccess::Setting(AutoFeedBackKey()))) return;
    if (!control_->CheckConnection()) return;
    QList<QJsonObject> records;
    if (!reader_->ReadNewJobs(records)) return;
    if (!records.isEmpty()) {
        QStringList texts;
        for (const QJsonObject& record : records)
            texts << QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        if (!StoreRecords(texts.join(','))) {
            qWarning() << "Job records not stored; they stay on the printer.";
            return;
        }
        if (!reader_->Commit()) return;
    }
    const QString path = RecordFilePath();
    if (QFile::exists(path) && Upload(path)) QFile::remove(path);
}
