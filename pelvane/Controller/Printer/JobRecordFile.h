#pragma once
// The job-record file ("JobRecords.dat"): the printer's job records as
// comma-joined JSON objects, encrypted as the open-mode profiles are (AES,
// base64), the key a setting.
#include <QString>
#include <QtGlobal>

namespace JobRecordFile {

/// The largest file that is read.
inline constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

/// The text of the file: empty for an empty file; false when it cannot be
/// read, is larger than kMaxBytes or does not decrypt with key.
bool Read(const QString& path, const QString& key, QString& text);
/// Appends records (comma-joined) to the text of the file, which is made
/// when missing; a file that cannot be read is first moved aside to
/// path + ".unreadable", never overwritten. False when nothing was stored.
bool Store(const QString& path, const QString& key, const QString& records);

}  // namespace JobRecordFile
