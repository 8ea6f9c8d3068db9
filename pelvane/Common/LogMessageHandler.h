#pragma once
// The daily log file: every message of every level and thread is appended
// as one line "yyyyMMdd hh:mm:ss  [Level]\tfunction(line) message" with CR LF
// to Temp/Log/log_yyyyMMdd.txt.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

/// Installed with qInstallMessageHandler. Writes one line under one mutex
/// and returns; a message logged while this thread is already inside the
/// handler (from code the handler calls) is dropped instead of dead-locking.
/// A line whose file cannot be opened is lost.
void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

/// The line without its line end, as the handler writes it at that time.
QString FormatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                      const QDateTime& time);
/// "log_" + date + ".txt".
QString LogFileName(const QDate& date);

namespace LogSettings {

/// The log folder is found once, on the first message (the edition cannot
/// change while the program runs); tests may name their own folder.
void SetFolder(const QString& folder);
/// The clock of the time stamps and file names; an empty function restores
/// the local time.
void SetClock(std::function<QDateTime()> clock);

}  // namespace LogSettings
