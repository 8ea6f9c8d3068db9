#pragma once
// Settings that the store could not keep, said to the user. A setting (or a
// settings file of the program's own) that cannot be written is logged each time and said once a
// run, in a message that names the settings folder; the messages go through the installed asker
// (UserAsker) on the GUI thread, also when the write was on another.
#include <QString>
#include <QStringList>

class UserAsker;

namespace SettingsNotice {

/// The write of the setting name failed.
void SettingNotStored(const QString& name);
/// A file of the program's own settings (the recent-files list) could not
/// be written, for reason; logged each time, said once a run with the
/// file's folder.
void FileNotStored(const QString& path, const QString& reason);
/// The store set aside a settings file it could not read (notes: the
/// store's lines, which say which file went where); says it once a run,
/// through asker (the installed one when null), before it returns.
void StoreSetAside(const QStringList& notes, UserAsker* asker = nullptr);
/// Lets the messages be said again (tests that play several runs).
void Reset();

}  // namespace SettingsNotice
