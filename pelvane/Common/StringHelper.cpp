/*
 * Cuts file paths at the last slash and turns numbers, sizes and flags into text without regard to
 * the desktop's locale. The four GetFile functions build on SplitFilePath, so a path it refuses
 * gives an empty text in each of them. Nothing here touches the disk or keeps state between calls.
 */
#include "Common/StringHelper.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

// "/a/b.txt" gives "/a/" and "b.txt"; "b.txt" alone gives an empty directory. On false both
// outputs keep their old values.
bool SplitFilePath(const QString& path, QString& directory, QString& name) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        return false;
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    name = path.mid(slash + 1);
    directory = slash >= 0 ? path.left(slash + 1) : QString();
    return true;
}

QString GetFileName(const QString& path) {
    QString directory, name;
    return SplitFilePath(path, directory, name) ? name : QString();
}

QString GetFileDirectory(const QString& path) {
    QString directory, name;
    return SplitFilePath(path, directory, name) ? directory : QString();
}

// Takes what follows the last point: "a.tar.gz" gives "gz", ".cfg" gives "cfg" and "readme" gives
// nothing.
QString GetFileExtension(const QString& path) {
    const QStringList parts = GetFileName(path).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    return parts.size() >= 2 ? parts.last() : QString();
}

// Stops at the first point, so "a.tar.gz" gives "a". Splitting an empty name still yields one
// empty part, so first() has something to return.
QString GetFileBaseName(const QString& path) {
    return GetFileName(path).split(QLatin1Char('.'), Qt::KeepEmptyParts).first();
}

QString EnsureFileSuffix(const QString& fileName, const QString& filter, const QString& separator) {
    const QString suffix = filter.split(separator, Qt::KeepEmptyParts).last();
    return fileName.endsWith(suffix, Qt::CaseInsensitive) ? fileName : fileName + suffix;
}

bool IsValidIPv4Address(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        // Digits only: toInt alone also takes blanks around the number and a sign.
        if (part.isEmpty()) {
            return false;
        }
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        bool ok = false;
        // A number too long for int returns 0, which passes the 255 test; only ok tells that it
        // failed.
        if (part.toInt(&ok, 10) > 255 || !ok) {
            return false;
        }
    }
    return true;
}

QString FormatNumberTrimmed(float x, int digits) {
    QString text = QString::number(static_cast<double>(x), 'f', digits);
    // Without a point the zeros count: 100 with no decimals must not become 1. Zeros go before the
    // point, so 12.50 ends as "12.5" and 3.00 as "3".
    if (text.contains(QLatin1Char('.'))) {
        text.remove(QRegularExpression(QStringLiteral("0+$")));
        text.remove(QRegularExpression(QStringLiteral("\\.$")));
    }
    return text;
}

QString SizeToString(const QSizeF& size) {
    return QStringLiteral("X:%1,Y:%2")
        .arg(QString::number(size.width(), 'g', QLocale::FloatingPointShortest),
             QString::number(size.height(), 'g', QLocale::FloatingPointShortest));
}

QString Vector3DToString(const QVector3D& vector) {
    auto number = [](float value) {
        return QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest);
    };
    return QStringLiteral("(%1, %2, %3)")
        .arg(number(vector.x()), number(vector.y()), number(vector.z()));
}

QString ReplaceFirst(const QString& text, const QString& before, const QString& after) {
    const int index = text.indexOf(before, 0, Qt::CaseSensitive);
    // An empty search text is found at index 0 and would put the replacement in front of the text.
    if (index < 0 || before.isEmpty()) {
        return text;
    }
    QString result = text;
    return result.replace(index, before.size(), after);
}

bool StringToBool(const QString& text) {
    return text.toUpper() == QLatin1String("TRUE");
}

QString BoolToString(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString QuoteArgument(const QString& text) {
    // A lone quote both starts and ends with one; the length test sends it on to be escaped.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text;
    }
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
