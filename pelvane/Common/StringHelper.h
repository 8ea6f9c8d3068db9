#pragma once
// File-name splitting ("/" only), number and text formatting.
#include <QSizeF>
#include <QString>
#include <QVector3D>

/// False for an empty path or one ending in "/"; otherwise the name after
/// the last "/" and the directory before it (with its "/").
bool SplitFilePath(const QString& path, QString& directory, QString& name);
QString GetFileName(const QString& path);
QString GetFileDirectory(const QString& path);
QString GetFileExtension(const QString& path);
QString GetFileBaseName(const QString& path);
/// Appends the filter's last separator-part as suffix unless the name
/// already ends with it (any letter case).
QString EnsureFileSuffix(const QString& fileName, const QString& filter, const QString& separator);

/// Exactly four '.'-separated parts of ASCII digits, each at most 255.
bool IsValidIPv4Address(const QString& text);
/// 'f' with digits (at least 1), trailing zeros and point removed.
QString FormatNumberTrimmed(float x, int digits);
QString SizeToString(const QSizeF& size);
QString Vector3DToString(const QVector3D& vector);
QString ReplaceFirst(const QString& text, const QString& before, const QString& after);
/// True when the upper-cased text is "TRUE".
bool StringToBool(const QString& text);
QString BoolToString(bool value);
/// Quotes one path argument: a text already enclosed in double quotes
/// stays; any other has its quotes escaped and is enclosed.
QString QuoteArgument(const QString& text);
