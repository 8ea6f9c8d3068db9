// The readers of the online services' replies on arbitrary bytes. The first
// byte picks the reply: the update record, the firmware record, the banner
// service's registration, its banner list or the login reply. A record that
// reads has a version of dotted numbers; a banner list holds no image twice
// and no more than kMaxBanners, and reading the same reply again adds
// nothing.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

#include "Network/ServiceReplies.h"
#include "QtQuiet.h"

namespace {

void CheckVersion(const QString& version) {
    if (version.isEmpty()) std::abort();
    for (const QString& part : version.split('.')) {
        bool ok = false;
        part.toUInt(&ok);
        if (!ok) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet || size < 1) return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    switch (data[0] % 5) {
        case 0: {
            UpdateRecord record;
            if (ParseUpdateRecord(reply, record)) CheckVersion(record.version);
            break;
        }
        case 1: {
            FirmwareRecord record;
            if (ParseFirmwareRecord(reply, record)) CheckVersion(record.version);
            break;
        }
        case 2: {
            QString key = QStringLiteral("before");
            if (!ParseBannerKey(reply, key) && key != QStringLiteral("before")) std::abort();
            break;
        }
        case 3: {
            QList<QPair<QString, QString>> links;
            if (!ParseBannerList(reply, links)) {
                if (!links.isEmpty()) std::abort();
                break;
            }
            if (links.size() > kMaxBanners) std::abort();
            QSet<QString> images;
            for (const auto& link : links) images.insert(link.first);
            if (images.size() != links.size()) std::abort();
            const QList<QPair<QString, QString>> first = links;
            if (!ParseBannerList(reply, links) || links != first) std::abort();
            break;
        }
        default:
            (void)LoginReplyCode(reply);
            break;
    }
    return 0;
}
