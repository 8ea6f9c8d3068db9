/*
 * Tells the user about settings that could not be kept, with one atomic flag per kind of message
 * to say it once until Reset. Failed writes are logged and then queued to the application object's
 * thread, while a store set aside is reported directly in the caller's thread.
 */
#include "Common/SettingsNotice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <atomic>

#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "platform/Paths.h"

namespace SettingsNotice {
namespace {

std::atomic<bool> notStoredSaid{false};
std::atomic<bool> fileNotStoredSaid{false};
std::atomic<bool> setAsideSaid{false};

QString Text(const char* key) {
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}

void Ask(UserAsker* asker, const QString& message) {
    UserAsker::Question question;
    question.title = Text("L_WARNING");
    question.subtitle = Text("W_SETTING");
    question.message = message;
    question.buttons = UserAsker::YES;
    question.icon = UserAsker::WARNING;
    question.yesText = Text("B_CONFIRM");
    UserAsker::AskThrough(asker, question);
}

// Asks on the GUI thread, after the caller's own work: a failed write may
// come from a worker, or from the middle of a window's change.
void Tell(const QString& message) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Queued even when the caller is already on that thread. The lambda holds its own copy of the
    // text, since the caller's may be gone when it runs.
    QMetaObject::invokeMethod(
        app, [message] { Ask(nullptr, message); }, Qt::QueuedConnection);
}

}  // namespace

void SettingNotStored(const QString& name) {
    const QString folder =
        QDir::toNativeSeparators(QString::fromStdString(jov::platform::RegistryFolder().string()));
    qWarning().noquote()
        << QStringLiteral("The setting %1 could not be stored in %2.").arg(name, folder);
    // exchange returns the old value, so of several threads failing together just one sees false
    // and goes on to Tell. The warning comes before this test so that later failures still reach
    // the log.
    if (notStoredSaid.exchange(true)) return;
    Tell(Text("M_SETTINGS_NOT_SAVED") + QLatin1Char('\n') + folder);
}

void FileNotStored(const QString& path, const QString& reason) {
    const QString file = QDir::toNativeSeparators(path);
    qWarning().noquote()
        << QStringLiteral("The file %1 could not be written: %2").arg(file, reason);
    // Has its own flag, so an earlier failed setting does not silence the first failed file.
    if (fileNotStoredSaid.exchange(true)) return;
    Tell(Text("M_SETTINGS_NOT_SAVED") + QLatin1Char('\n') +
         QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

void StoreSetAside(const QStringList& notes, UserAsker* asker) {
    // Empty notes are tested first so that they do not use up the one message.
    if (notes.isEmpty() || setAsideSaid.exchange(true)) return;
    QStringList lines;
    for (QString note : notes) {
        // The loop variable is a copy, so the tag leaves the shown text but not the caller's list.
        note.remove(QStringLiteral("[QMT] "));
        lines << note;
    }
    Ask(asker, Text("M_SETTINGS_RESET") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

void Reset() {
    notStoredSaid = false;
    fileNotStoredSaid = false;
    setAsideSaid = false;
}

}  // namespace SettingsNotice
