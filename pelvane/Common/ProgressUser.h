#pragma once

#include <QMetaType>

/// The owner of a progress window; handed back with the window's cancel so
/// that the 3D view stops the right work.
enum ProgressUser : int {
    IMPORT = 0,
    IMPORT_VXS = 1,
    EXPORT_VXN = 2,
    GENERATE_AUTO = 3,
    GENERATE_USER = 4,
    GENERATE_CONE = 5,
    GENERATE_TREE = 6,
    SLICE = 7,
    PRINT = 8,
    DOWNLOAD_FW_UPDATE_FILE = 9,
    ORIENT = 10,
};
Q_DECLARE_METATYPE(ProgressUser)
