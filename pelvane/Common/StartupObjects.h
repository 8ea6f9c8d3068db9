#pragma once
// The process-wide objects the program builds before main, in this order:
// the recent-files list, the orientation binding, the open-mode profile
// store of the "Profiles" folder (the first use of jovconfig, which creates
// Temp and Profiles), the preview-image path, professional mode of
// jovresinsettings and the built-in resources.
#include <QString>
#include <QStringList>

/// Builds them; returns the names of the steps in the order they ran. Throws
/// the load failure (const char*) of jovconfig or jovresinsettings.
QStringList BuildStartupObjects();

/// Temp/"Thumbnail.png": the file of a print job's preview image.
const QString& PreviewImagePath();
