#pragma once
// Shared pieces of the online-service tests: canned HTTP replies, HTTPS test
// servers whose certificates the program trusts, and a log recorder.
#include <QCryptographicHash>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "LogRecorder.h"
#include "Network/ServiceAccess.h"
#include "testing/LocalHttpServer.h"

namespace pelvane_test {

inline std::string HttpReply(const std::string& body, const std::string& status = "200 OK") {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

inline std::string RedirectReply(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

inline std::string Sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

/// A started HTTPS test server on 127.0.0.1. Each gets a certificate of its
/// own name: certificates of one name would stand for each other in the
/// trust store, and the wrong one fails the check.
inline std::unique_ptr<jov::testing::LocalHttpServer> StartTlsServer(
    jov::testing::LocalHttpServer::Options options = {}) {
    static int count = 0;
    options.tls = true;
    options.certificateHost = "server" + std::to_string(++count) + ".test";
    options.certificateForLoopback = true;
    auto server = std::make_unique<jov::testing::LocalHttpServer>(options);
    if (!server->Start()) return nullptr;
    return server;
}

/// Makes the program trust exactly the certificates of these servers.
inline void TrustServers(std::initializer_list<const jov::testing::LocalHttpServer*> servers) {
    QList<QSslCertificate> certificates;
    for (const auto* server : servers)
        certificates += QSslCertificate::fromPath(QString::fromStdString(server->CaFile()));
    ServiceAccess::SetExtraCaCertificates(certificates);
}

/// A started HTTPS test server that the program alone trusts, giving each
/// request the reply in these pieces with pauseMs between them; null when it
/// did not start.
inline std::unique_ptr<jov::testing::LocalHttpServer> StartTrustedServer(
    std::vector<std::string> reply,
    int pauseMs = jov::testing::LocalHttpServer::Options().pauseMs) {
    jov::testing::LocalHttpServer::Options options;
    options.pauseMs = pauseMs;
    auto server = StartTlsServer(options);
    if (!server) return nullptr;
    TrustServers({server.get()});
    server->SetReply(std::move(reply));
    return server;
}

/// The English texts while it lives (for the boxes' screenshots); then no
/// texts again, as the other tests expect.
class EnglishTexts {
  public:
    EnglishTexts() {
        Translation::Instance()->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "en.xml"));
    }
    ~EnglishTexts() {
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    }
};

}  // namespace pelvane_test
