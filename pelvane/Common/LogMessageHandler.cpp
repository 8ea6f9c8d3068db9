/*
 * Appends Qt log messages to daily files. A message is stamped and formatted, the folder is looked
 * up if still unknown, and the line is written, all under the mutex of the one shared state, which
 * the setters lock too. A per-thread flag, tested before that mutex, turns away messages raised by
 * this work itself.
 */
#include "Common/LogMessageHandler.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <mutex>

#include "Common/PathHelper.h"

namespace {

struct LogState {
    std::mutex mutex;
    QString folder;  // empty until the first message asks for it
    // Called with the mutex held, so it must not call SetFolder or SetClock.
    std::function<QDateTime()> clock;
};

LogState& State() {
    static LogState* const state = new LogState();  // never destroyed: logging may outlive main
    return *state;
}

thread_local bool insideHandler = false;

QString LevelText(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return QStringLiteral("Debug");
        case QtWarningMsg:
            return QStringLiteral("Warning");
        case QtCriticalMsg:
            return QStringLiteral("Critical");
        case QtFatalMsg:
            return QStringLiteral("Fatal");
        case QtInfoMsg:
            return QStringLiteral("Info");
    }
    return QString();
}

bool AppendLine(const QString& path, const QString& line) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    QTextStream stream(&file);
    // The file is opened without QIODevice::Text, so these two characters reach the disk
    // unchanged.
    stream << line << "\r\n";
    stream.flush();
    return true;
}

}  // namespace

QString LogFileName(const QDate& date) {
    return QStringLiteral("log_") + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".txt");
}

QString FormatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                      const QDateTime& time) {
    const QString where = QStringLiteral("%1(%2)").arg(
        context.function != nullptr ? QString::fromUtf8(context.function) : QString(),
        QString::number(context.line));
    // The time pattern's trailing space and the one before the bracket give two spaces: "20240305
    // 14:07:09  [Info]\tRun(12) text". One arg call fills all four places at once, so a "%1"
    // inside the message stays as it is.
    return QStringLiteral("%1 [%2]\t%3 %4")
        .arg(time.toString(QStringLiteral("yyyyMMdd hh:mm:ss ")), LevelText(type), where, message);
}

void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (insideHandler) {
        return;
    }
    insideHandler = true;
    LogState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // One reading serves both the stamp and the file name, so a line stamped 23:59:59 cannot
        // land in the next day's file.
        const QDateTime now = state.clock ? state.clock() : QDateTime::currentDateTime();
        const QString line = FormatLogLine(type, context, message, now);
        // When the lookup throws, the folder stays empty and the next message tries again.
        if (state.folder.isEmpty()) {
            try {
                state.folder = GetLogFolderPath();
            } catch (const char*) {
                // Without the configuration library there is no log folder.
            }
        }
        if (!state.folder.isEmpty()) {
            const QString path = PathCombine(state.folder, LogFileName(now.date()));
            // The folder is made only after a failed open; then the line gets its second and last
            // try.
            if (!AppendLine(path, line) && QDir().mkpath(state.folder)) {
                AppendLine(path, line);
            }
        }
    }
    insideHandler = false;
}

namespace LogSettings {

void SetFolder(const QString& folder) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // An empty folder makes the next message look it up again.
    state.folder = folder;
}

void SetClock(std::function<QDateTime()> clock) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.clock = std::move(clock);
}

}  // namespace LogSettings
