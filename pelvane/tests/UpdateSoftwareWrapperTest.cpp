#include "Network/UpdateSoftwareWrapper.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "WindowTestSupport.h"
#include "testing/LocalHttpServer.h"

namespace {
using jov::testing::LocalHttpServer;
using pelvane_test::ScratchEnvironment;

std::string HttpReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string Record(const std::string& version, const std::string& url, const std::string& sha) {
    return R"({"version":")" + version + R"(","description":"Release note","url":")" + url +
           R"(","sha256":")" + sha + R"("})";
}

std::string Sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

class SoftwareUpdate : public testing::Test {
  protected:
    void SetUp() override {
        LocalHttpServer::Options options;
        options.tls = true;
        server = std::make_unique<LocalHttpServer>(options);
        ASSERT_TRUE(server->Start());
        UpdateSoftwareWrapper::SetExtraCaCertificates(
            QSslCertificate::fromPath(QString::fromStdString(server->CaFile())));
        JovConfigWrapper::Instance().setSettingsRegistry(
            UpdateSoftwareWrapper::HostSettingKey(), QString::fromStdString(server->HostAndPort()));
    }
    ScratchEnvironment env;
    std::unique_ptr<LocalHttpServer> server;
};

TEST(SoftwareUpdateOffline, NoHostSettingMakesNoRequest) {
    ScratchEnvironment env;
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    UpdateSoftwareWrapper update(1);
    QString latest = "x", note = "y";
    EXPECT_FALSE(update.CheckNewVersionAvailable("12.01.15.1", latest, note));
    EXPECT_TRUE(latest.isEmpty());
    EXPECT_TRUE(note.isEmpty());
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(SoftwareUpdateVersions, NewerIsComparedPartByPartAsNumbers) {
    EXPECT_TRUE(IsNewerVersion("12.01.15.1", "12.01.15.2"));
    EXPECT_TRUE(IsNewerVersion("12.1.9", "12.1.10"));
    EXPECT_TRUE(IsNewerVersion("12.1", "12.1.0.1"));
    EXPECT_FALSE(IsNewerVersion("12.01.15.1", "12.1.15.1"));
    EXPECT_FALSE(IsNewerVersion("12.2", "12.1.99"));
    EXPECT_FALSE(IsNewerVersion("12.1", "12.x"));
}

TEST_F(SoftwareUpdate, ChecksOverHttpsAndInstallsOnlyAMatchingDownload) {
    const std::string installer = "#!/bin/sh\necho installing\n";
    const std::string url = "https://" + server->HostAndPort() + "/files/setup";
    server->SetReply({HttpReply(Record("12.01.16.0", url, Sha256Hex(installer)))});
    UpdateSoftwareWrapper update(1);
    QStringList started;
    update.SetInstallerStarter([&](const QString& path) {
        started << path;
        return true;
    });
    QString latest, note;
    EXPECT_TRUE(update.CheckNewVersionAvailable("12.01.15.1", latest, note));
    EXPECT_EQ(latest, "12.01.16.0");
    EXPECT_EQ(note, "Release note");
    ASSERT_EQ(server->RequestLines().size(), 1u);
    EXPECT_NE(server->RequestLines()[0].find(
                  "/Quorvix/Members/api2/CheckForUpdates?app=com.quorvix.zerinA"),
              std::string::npos);

    server->SetReply({HttpReply(installer)});
    EXPECT_TRUE(update.Update());
    EXPECT_EQ(started, QStringList{UpdateSoftwareWrapper::InstallerPath()});
    QFile file(UpdateSoftwareWrapper::InstallerPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), installer);
}

TEST_F(SoftwareUpdate, RefusesADownloadWhoseDigestDiffers) {
    const std::string url = "https://" + server->HostAndPort() + "/files/setup";
    server->SetReply({HttpReply(Record("13.0", url, Sha256Hex("something else")))});
    UpdateSoftwareWrapper update(1);
    bool started = false;
    update.SetInstallerStarter([&](const QString&) { return started = true; });
    QString latest, note;
    ASSERT_TRUE(update.CheckNewVersionAvailable("12.01.15.1", latest, note));
    server->SetReply({HttpReply("#!/bin/sh\nrm -rf /\n")});
    EXPECT_FALSE(update.Update());
    EXPECT_FALSE(started);
    EXPECT_FALSE(QFile::exists(UpdateSoftwareWrapper::InstallerPath()));
}

TEST_F(SoftwareUpdate, RefusesAnInstallerOverPlainHttpOrWithoutDigest) {
    for (const std::string& record :
         {Record("13.0", "http://" + server->HostAndPort() + "/setup", Sha256Hex("x")),
          Record("13.0", "https://" + server->HostAndPort() + "/setup", "")}) {
        server->SetReply({HttpReply(record)});
        UpdateSoftwareWrapper update(1);
        QString latest, note;
        ASSERT_TRUE(update.CheckNewVersionAvailable("12.01.15.1", latest, note));
        const int before = server->ConnectionCount();
        EXPECT_FALSE(update.Update());
        EXPECT_EQ(server->ConnectionCount(), before);  // nothing was downloaded
    }
}

TEST_F(SoftwareUpdate, MalformedOrFailedRepliesGiveNoVersion) {
    for (const std::string& reply :
         {HttpReply("not json"), HttpReply(R"({"version":"12.x"})"),
          std::string(
              "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")}) {
        server->SetReply({reply});
        UpdateSoftwareWrapper update(1);
        QString latest, note;
        EXPECT_FALSE(update.CheckNewVersionAvailable("12.01.15.1", latest, note));
        EXPECT_TRUE(latest.isEmpty());
    }
}

TEST(SoftwareUpdateTls, AnUntrustedCertificateIsRejected) {
    ScratchEnvironment env;
    LocalHttpServer::Options options;
    options.tls = true;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    server.SetReply({HttpReply(Record("13.0", "https://x/setup", Sha256Hex("x")))});
    UpdateSoftwareWrapper::SetExtraCaCertificates({});
    JovConfigWrapper::Instance().setSettingsRegistry(UpdateSoftwareWrapper::HostSettingKey(),
                                                     QString::fromStdString(server.HostAndPort()));
    UpdateSoftwareWrapper update(1);
    QString latest, note;
    EXPECT_FALSE(update.CheckNewVersionAvailable("12.01.15.1", latest, note));
    EXPECT_TRUE(latest.isEmpty());
}
}  // namespace
