#pragma once
// Folders and files of the program, the edition's title and icon, and the
// path joiner. Paths are built afresh on every call; the folders named
// below are created when missing (a folder that cannot be created is not
// reported: the caller's file operation fails later).
#include <QString>

/// cleanPath(first + "/" + second): "." and ".." resolved, doubled and
/// trailing separators removed; an empty first part gives a path from "/".
QString PathCombine(const QString& first, const QString& second);

/// The folder of the running executable (also before QCoreApplication).
QString GetApplicationDirPath();

/// Edition value 1 is "Ravik OVIX", every other one "Pelvane Zerin".
QString EditionTitleOf(int edition);
QString EditionIconPathOf(int edition);
/// The same for the edition that jovconfig reports (asked on every call).
QString GetEditionTitle();
QString GetEditionIconPath();

/// data root / "Quorvix Inc" / edition title / "12.01.15.1" / "Temp"; the
/// data root is the platform's per-user program-data location.
QString TempFolderPathOf(int edition);
QString GetTempFolderPath();
/// Temp/"Log", Temp/"DCF", Temp/"DF" and the "Profiles" sibling of Temp.
QString LogFolderPathOf(int edition);
QString GetLogFolderPath();
QString GetDcfFolderPath();
QString GetFirmwareDownloadFolderPath();
QString GetProfilesFolderPath();
/// Temp/"recent-files" (a file; nothing is created).
QString GetRecentFilesPath();

/// The printer model name of the print-job file loaded last.
QString GetLoadedJobMachineName();
void SetLoadedJobMachineName(const QString& name);
