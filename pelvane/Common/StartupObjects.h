#pragma once
// The process-wide objects the program builds before main, in this order:
// a first read of the settings store (which sets an unreadable file aside),
// the recent-files list, the orientation binding, the open-mode profile
// store of the "Profiles" folder (the first use of jovconfig, which creates
// Temp and Profiles), the preview-image path, the removal of what killed runs
// left (Common/Leftovers.h), professional mode of
// jovresinsettings and the built-in resources.
#include <QString>
#include <QStringList>

/// Builds them; returns the names of the steps in the order they ran. Throws
/// the load failure (const char*) of jovconfig or jovresinsettings.
QStringList BuildStartupObjects();

/// What the start found before the log was open (a settings file set aside,
/// leftovers removed);
/// each note is handed out once.
QStringList TakeStartupNotes();

/// The settings store's lines about files it set aside at the start, for
/// the user; handed out once.
QStringList TakeSettingsStoreNotes();

/// Temp/"Thumbnail.png": the file of a print job's preview image.
const QString& PreviewImagePath();
