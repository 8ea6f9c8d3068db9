#pragma once
// The readers of the online services' replies, apart from the requests that
// fetch them: the update service's latest-version record, the firmware
// service's record, the banner service's registration key and banner list,
// and the account service's login reply. Each takes the reply's bytes as
// they arrived, of any content.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

/// The update service's latest-version record.
struct UpdateRecord {
    QString version;
    QString description;
    QUrl url;
    QByteArray sha256;  ///< 32 bytes
};

/// What a firmware image is for.
enum class FirmwareTarget { Engine, Panel, Android };

/// The firmware service's record of a printer model.
struct FirmwareRecord {
    QString version;
    QUrl url;
    QByteArray sha256;  ///< 32 bytes
    QString minSoftwareVersion;
    FirmwareTarget target = FirmwareTarget::Engine;
};

/// The most banners a banner list gives.
inline constexpr int kMaxBanners = 100;

/// A JSON object with "version" (dotted numbers), "description", "url" and
/// "sha256" (hex); false for any other text or a version that is not dotted
/// numbers.
bool ParseUpdateRecord(const QByteArray& json, UpdateRecord& record);
/// A JSON object with "version" (dotted numbers), "url", "sha256" (hex),
/// "minSoftwareVersion" and "target" ("engine", the default, "panel" or
/// "android"); false for any other text, target or version.
bool ParseFirmwareRecord(const QByteArray& json, FirmwareRecord& record);
/// The key of a registration reply piece: its "retMessage" where "retCode"
/// is 0 and "retMessage" a string; false, key unchanged, for any other text.
bool ParseBannerKey(const QByteArray& piece, QString& key);
/// Appends the (image file, image link) pairs of a banner reply in order,
/// duplicates of an image address dropped, up to kMaxBanners in all; false
/// when the text is not one non-empty JSON object.
bool ParseBannerList(const QByteArray& json, QList<QPair<QString, QString>>& links);
/// The "retCode" of a login reply as text; empty when it has none.
QString LoginReplyCode(const QByteArray& body);
