/*
 * Runs the start steps in a fixed order and collects what they report in two lists that wait until
 * they are asked for. The settings check writes to both lists, the removal of leftovers only to
 * the one behind TakeStartupNotes. Each list is emptied by the function that hands it out, so
 * taking one leaves the other as it was. The lists and the preview path are function-local statics
 * and exist from their first use, even before main.
 */
#include "Common/StartupObjects.h"

#include <utility>

#include "Common/JovResinSettingsWrapper.h"
#include "Common/Leftovers.h"
#include "Common/PathHelper.h"
#include "Controller/Printer/OpenModeData.h"
#include "JovFile/AutoRotateWrapper.h"
#include "Setting/RecentFiles.h"
#include "platform/Registry.h"
#include "resources/Resources.h"

namespace {

QString& PreviewImage() {
    static QString path;
    return path;
}

QStringList& Notes() {
    static QStringList notes;
    return notes;
}

QStringList& StoreNotes() {
    static QStringList notes;
    return notes;
}

// Reads the settings file before anything else does, so that a file the
// store sets aside is noted here and reaches the log once it is open.
void CheckSettingsStore() {
    auto& store = jov::platform::RegistryStore::Default();
    // The key itself is not used: opening it makes the store read its file, and only then are
    // there notes to take.
    store.OpenKey(jov::platform::Hive::CurrentUser, u"");
    for (const std::string& note : store.TakeRecoveryNotes()) {
        Notes() << QString::fromStdString(note);
        StoreNotes() << QString::fromStdString(note);
    }
}

// What killed runs left in the data folders and beside the recent projects.
void RemoveLeftovers() {
    RecentFiles recent;
    recent.Load(GetRecentFilesPath());
    QStringList projects;
    for (const QString& path : recent.Files()) projects << path;
    Notes() << Leftovers::RemoveStartupLeftovers(GetTempFolderPath(), GetProfilesFolderPath(),
                                                 projects);
}

}  // namespace

// Empty until BuildStartupObjects has reached its thumbnail step.
const QString& PreviewImagePath() {
    return PreviewImage();
}

QStringList TakeStartupNotes() {
    return std::exchange(Notes(), QStringList());
}

QStringList TakeSettingsStoreNotes() {
    return std::exchange(StoreNotes(), QStringList());
}

QStringList BuildStartupObjects() {
    QStringList steps;
    CheckSettingsStore();
    steps << QStringLiteral("Settings");
    RecentFiles::Instance();
    steps << QStringLiteral("RecentFiles");
    AutoRotateWrapper::Instance();
    steps << QStringLiteral("AutoRotateWrapper");
    OpenModeData::Instance();
    steps << QStringLiteral("Profiles");
    PreviewImage() = PathCombine(GetTempFolderPath(), QStringLiteral("Thumbnail.png"));
    steps << QStringLiteral("Thumbnail");
    // Has to follow the profile step, which creates the two folders searched here.
    RemoveLeftovers();
    steps << QStringLiteral("Leftovers");
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    steps << QStringLiteral("Professional");
    InitBuiltInResources();
    steps << QStringLiteral("Resources");
    return steps;
}
