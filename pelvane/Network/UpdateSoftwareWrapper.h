#pragma once
// The software update of the program: asks the maker's update service for the
// latest-version record of the edition and downloads and starts its installer.
//
// The service is reached only when the setting "SoftwareUpdateHost" names a
// host, and the network probe only when "WebSiteHost" does (both empty by
// default: no request is made). Requests go over HTTPS with certificate
// checks; the installer runs only when its SHA-256 matches the digest of the
// record, otherwise the download is deleted and logged.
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
#include <memory>

#include "Network/ServiceReplies.h"

class ProgressDisplay;
class UserAsker;
class VerifiedDownload;

/// True when other is a newer dotted version than current: compared part by
/// part as integers, a missing part counting as 0 ("12.1" equals "12.1.0");
/// a part that is not a number makes the versions incomparable (false).
bool IsNewerVersion(const QString& current, const QString& other);

class UpdateSoftwareWrapper : public QObject {
    Q_OBJECT

  public:
    /// The latest-version record of the service.
    using Record = UpdateRecord;

    /// silent = 1: errors are only logged; otherwise they are shown.
    explicit UpdateSoftwareWrapper(int silent);
    ~UpdateSoftwareWrapper() override;

    /// Probes the network and asks the service for the latest version without
    /// waiting: signalCheckFinished tells the answer later, through the event
    /// loop. A check under way is dropped without an answer.
    void StartCheck(const QString& currentVersion);
    /// Whether a failure of the last check or update already had its box.
    bool FailureTold() const { return failureTold_; }
    /// Downloads the installer of the last record with the progress window,
    /// checks its digest and starts it, without waiting: signalUpdateFinished
    /// tells the end later, through the event loop.
    void StartUpdate();
    bool IsChecking() const { return request_ != nullptr; }

    /// The registry setting naming the update service host ("host" or "host:port").
    static QString HostSettingKey();
    /// The registry setting naming the maker's web site, probed for a network.
    static QString WebSiteSettingKey();
    /// Certificates trusted besides the system's (for a local test service).
    static void SetExtraCaCertificates(const QList<QSslCertificate>& certificates);
    /// Parses a record; false for a reply that is not a valid record.
    static bool ParseRecord(const QByteArray& json, Record& record);
    /// Where the installer is written: "setup.exe" in the firmware download folder.
    static QString InstallerPath();
    /// 1 when the system setting "CurrentPelvaneSupportedPrinterGroup" is "1", else 0.
    static int Edition();
    /// Replaces the start of the installer (tests); the default starts it as
    /// a detached process with no arguments.
    void SetInstallerStarter(std::function<bool(const QString& path)> starter);
    /// Who is told of errors when not silent (not owned); null (the default)
    /// for the installed asker.
    void SetAsker(UserAsker* asker) { asker_ = asker; }
    /// The progress window the download feeds (owned): one of the installed
    /// kind, null while none is installed.
    ProgressDisplay* Progress() const { return progress_.get(); }

  signals:
    /// newer: the latest version is newer than the current one. Both texts
    /// are empty when no record was read.
    void signalCheckFinished(bool newer, const QString& latestVersion, const QString& releaseNote);
    /// installerStarted: false when cancelled, failed or refused.
    void signalUpdateFinished(bool installerStarted);

  private:
    /// The first data or the end of a GET of the web site tells whether
    /// there is a network; then the query.
    void ProbeNetwork(quint64 check);
    void Query(quint64 check);
    void OnRecord(quint64 check, bool ok, const QByteArray& body);
    /// Ends the check: the request goes, the answer is signalled.
    void EndCheck(bool newer, const QString& latestVersion, const QString& releaseNote);
    /// result: a VerifiedDownload::Result.
    void OnDownloaded(int result);
    void ReportError(const QString& logLine);

    int silent_;
    bool failureTold_ = false;
    bool haveRecord_ = false;
    Record record_;
    QString currentVersion_;
    /// Parent of the requests of the check under way; null when none runs.
    QObject* request_ = nullptr;
    /// Number of the last check: a dropped one's answers are ignored.
    quint64 check_ = 0;
    UserAsker* asker_ = nullptr;
    std::unique_ptr<ProgressDisplay> progress_;
    VerifiedDownload* download_;
    std::function<bool(const QString&)> starter_;
};
