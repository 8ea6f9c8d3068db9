/*
 * Keeps a sorted list of the calibration files in one folder together with a current index into
 * it. Refresh rebuilds the list from disk and takes the index from the saved setting; Import
 * validates, copies, refreshes and then selects. Selecting changes memory only, so a choice that
 * is to survive the next Refresh needs SaveCurrent first. An index of -1 means no selection, and
 * the name lookups answer it with an empty string.
 */
#include "Jovvxn/DcfStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/StringHelper.h"
#include "Jovvxn/DcfFile.h"
#include "Setting/SettingKeys.h"

namespace {

/// Copies source to destination through a temporary file beside it that is
/// renamed over the destination only when complete.
bool CopyReplacing(const QString& source, const QString& destination) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) return false;
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0) break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

// Canonical paths resolve links and relative parts, so two spellings of one file match. Qt gives
// an empty path for a missing file, which must not make two missing files equal.
bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

DcfStore* DcfStore::Instance() {
    static DcfStore* store = new DcfStore(GetDcfFolderPath());
    return store;
}

DcfStore::DcfStore(const QString& folder) : folder_(folder) {
    // Only makes the folder; the list stays empty until Refresh or Import fills it.
    QDir().mkpath(folder_);
}

void DcfStore::Refresh() {
    files_ = QDir(folder_).entryList({QStringLiteral("*.dcf")}, QDir::Files,
                                     QDir::Name | QDir::IgnoreCase);
    currentIndex_ = StoredIndex();
}

int DcfStore::StoredIndex() const {
    const QString stored =
        JovConfigWrapper::Instance().getSettingsRegistry(Arvo120DcfFileKey(), QString());
    return files_.indexOf(QStringLiteral("%1.dcf").arg(stored));
}

bool DcfStore::Import(const QString& path) {
    DcfFile check;
    if (!check.Read(path)) return false;
    const QString name = GetFileName(path);
    if (name.isEmpty()) return false;
    const QString destination = PathCombine(folder_, name);
    // Importing the folder's own file: the file is already in place.
    if (!SameFile(path, destination) && !CopyReplacing(path, destination)) return false;
    Refresh();
    // Must follow Refresh, which has just set the index to the stored selection.
    currentIndex_ = files_.indexOf(name);
    return true;
}

void DcfStore::Delete(const QString& baseName) {
    for (int i = 0; i < files_.size(); ++i) {
        if (GetFileBaseName(files_.at(i)) != baseName) continue;
        QFile::remove(PathCombine(folder_, files_.at(i)));
        files_.removeAt(i);
        // Keeps the index inside the shortened list: with three files and index 2 a removal gives
        // 1, and removing the only file gives -1.
        currentIndex_ = std::min(currentIndex_, int(files_.size()) - 1);
        return;
    }
}

bool DcfStore::Contains(const QString& path) const {
    return files_.contains(GetFileName(path));
}

int DcfStore::SetCurrentIndex(int index) {
    // A negative index passes and clears the selection; one past the end is ignored.
    if (index < files_.size()) currentIndex_ = index;
    return files_.size();
}

QString DcfStore::CurrentFileName() const {
    return currentIndex_ >= 0 && currentIndex_ < files_.size() ? files_.at(currentIndex_)
                                                               : QString();
}

QString DcfStore::NameAt(int index) const {
    return index >= 0 && index < files_.size() ? GetFileBaseName(files_.at(index)) : QString();
}

QStringList DcfStore::Names() const {
    QStringList names;
    for (const QString& file : files_) names.append(GetFileBaseName(file));
    return names;
}

void DcfStore::SaveCurrent() const {
    JovConfigWrapper::Instance().setSettingsRegistry(Arvo120DcfFileKey(), CurrentName());
}
