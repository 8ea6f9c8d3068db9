#pragma once
// The software update of the program: asks the maker's update service for the
// latest-version record of the edition and downloads and starts its installer.
//
// The service is reached only when the setting "SoftwareUpdateHost" names a
// host (empty by default: no request is made). Requests go over HTTPS with
// certificate checks; the installer runs only when its SHA-256 matches the
// digest of the record, otherwise the download is refused and logged.
//
// The record is a JSON object: "version" (dotted numbers), "description"
// (release note), "url" (https address of the installer) and "sha256" (hex).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

class um_progressbar;

/// True when other is a newer dotted version than current (compared part by
/// part as integers; a missing part counts as 0; a non-numeric part makes
/// the versions incomparable and gives false).
bool IsNewerVersion(const QString& current, const QString& other);

class UpdateSoftwareWrapper : public QObject {
    Q_OBJECT

  public:
    /// The latest-version record of the service.
    struct Record {
        QString version;
        QString description;
        QUrl url;
        QByteArray sha256;  ///< 32 bytes
    };

    /// silent = 1: errors are only logged; otherwise they are shown.
    explicit UpdateSoftwareWrapper(int silent);
    ~UpdateSoftwareWrapper() override;

    /// Clears both outputs, asks the service for the latest version and fills
    /// them; true when the latest version is newer than currentVersion.
    bool CheckNewVersionAvailable(const QString& currentVersion, QString& latestVersion,
                                  QString& releaseNote);
    /// Downloads the installer of the last record with a progress window,
    /// checks its digest and starts it; false when cancelled, failed or refused.
    bool Update();

    /// The registry setting naming the service host ("host" or "host:port").
    static QString HostSettingKey();
    /// Certificates trusted besides the system's (for a local test service).
    static void SetExtraCaCertificates(const QList<QSslCertificate>& certificates);
    /// Parses a record; false for a reply that is not a valid record.
    static bool ParseRecord(const QByteArray& json, Record& record);
    /// Where the installer is written.
    static QString InstallerPath();
    /// Replaces the start of the installer (tests); the default starts it as
    /// a detached process with no arguments.
    void SetInstallerStarter(std::function<bool(const QString& path)> starter);

  private:
    void ReportError(const QString& logLine);
    enum class DownloadResult { Done, Failed, Cancelled };
    DownloadResult Download(const QUrl& url, const QByteArray& sha256, const QString& target);

    int silent_;
    bool haveRecord_ = false;
    Record record_;
    um_progressbar* progress_ = nullptr;
    std::function<bool(const QString&)> starter_;
};
