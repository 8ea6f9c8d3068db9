/*
 * Reads the services' JSON replies into plain values. The two record readers fill the record field
 * by field and judge the version last, so after false the record may be partly filled and must not
 * be used. Missing or wrongly typed fields mostly become empty text instead of an error, and the
 * address and digest are not judged here, so whoever downloads has to check them.
 */
#include "Network/ServiceReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

namespace {

// Dotted numbers, at least one.
bool IsDottedVersion(const QString& version) {
    if (version.isEmpty()) return false;
    // split keeps empty parts, and an empty part is no number: "1.2.0" passes, while "1..2",
    // "1.2." and "1.2b" fail.
    for (const QString& part : version.split('.')) {
        bool ok = false;
        part.toUInt(&ok);
        if (!ok) return false;
    }
    return true;
}

bool ReadObject(const QByteArray& json, QJsonObject& object) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    object = document.object();
    return true;
}

}  // namespace

bool ParseUpdateRecord(const QByteArray& json, UpdateRecord& record) {
    QJsonObject object;
    if (!ReadObject(json, object)) return false;
    record.version = object.value("version").toString();
    record.description = object.value("description").toString();
    record.url = QUrl(object.value("url").toString(), QUrl::StrictMode);
    // 64 hex digits give the 32 bytes; a missing field gives an empty array, which the length test
    // before a download refuses.
    record.sha256 = QByteArray::fromHex(object.value("sha256").toString().toLatin1());
    return IsDottedVersion(record.version);
}

bool ParseFirmwareRecord(const QByteArray& json, FirmwareRecord& record) {
    QJsonObject object;
    if (!ReadObject(json, object)) return false;
    record.version = object.value("version").toString();
    record.url = QUrl(object.value("url").toString(), QUrl::StrictMode);
    record.sha256 = QByteArray::fromHex(object.value("sha256").toString().toLatin1());
    record.minSoftwareVersion = object.value("minSoftwareVersion").toString();
    // The default covers a target that is absent or not a string; an unknown string is refused
    // below.
    const QString target = object.value("target").toString(QStringLiteral("engine"));
    if (target == QLatin1String("engine"))
        record.target = FirmwareTarget::Engine;
    else if (target == QLatin1String("panel"))
        record.target = FirmwareTarget::Panel;
    else if (target == QLatin1String("android"))
        record.target = FirmwareTarget::Android;
    else
        return false;
    return IsDottedVersion(record.version);
}

bool ParseBannerKey(const QByteArray& piece, QString& key) {
    const QJsonDocument document = QJsonDocument::fromJson(piece);
    const QJsonObject reply = document.object();
    if (!document.isObject() || reply.isEmpty()) return false;
    if (reply.value("retCode").toInt(0) != 0 || !reply.value("retMessage").isString()) return false;
    key = reply.value("retMessage").toString();
    return true;
}

bool ParseBannerList(const QByteArray& json, QList<QPair<QString, QString>>& links) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject() || document.object().isEmpty()) return false;
    const QJsonArray list = document.object().value("bannerImageList").toArray();
    // Each element is itself an array, as in [[{"imageFile": "a"}]], and its first entry holds the
    // banner.
    for (const QJsonValue& element : list) {
        if (element.isNull()) continue;
        const QJsonObject banner = element.toArray().at(0).toObject();
        const QPair<QString, QString> pair(banner.value("imageFile").toString(),
                                           banner.value("imageLink").toString());
        bool listed = false;
        // Pairs the caller already had in links count for both tests: with 98 present, five new
        // images add just two.
        for (const auto& known : links) listed = listed || known.first == pair.first;
        if (!listed && links.size() < kMaxBanners) links.append(pair);
    }
    return true;
}

QString LoginReplyCode(const QByteArray& body) {
    // Going through QVariant makes the number 0 and the string "0" both read as "0".
    return QJsonDocument::fromJson(body).object().value("retCode").toVariant().toString();
}
