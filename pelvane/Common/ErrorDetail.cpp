/*
 * Keeps at most one pending text per code in a table behind one mutex. Noting replaces or clears
 * the entry and taking removes it, so a noted text is handed out once.
 */
#include "Common/ErrorDetail.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace ErrorDetail {
namespace {

QMutex& Lock() {
    static QMutex mutex;
    return mutex;
}

QHash<int, QString>& Details() {
    static QHash<int, QString> details;
    return details;
}

}  // namespace

void Note(int code, const QString& detail) {
    QMutexLocker lock(&Lock());
    if (detail.isEmpty())
        Details().remove(code);
    else
        Details().insert(code, detail);
}

QString Take(int code) {
    QMutexLocker lock(&Lock());
    return Details().take(code);
}

QString OfFile(const QString& path, const QString& reason) {
    return reason.isEmpty() ? path : path + QStringLiteral(": ") + reason;
}

}  // namespace ErrorDetail
