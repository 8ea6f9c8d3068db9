#include "Setting/RecentFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "Common/SettingsNotice.h"

RecentFiles::RecentFiles(int maximum) : maximum_(maximum) {}

RecentFiles* RecentFiles::Instance() {
    static RecentFiles instance;
    return &instance;
}

void RecentFiles::Add(const QString& path) {
    if (MoveToFront(path)) {
        emit signalFilesChanged(files_);
    }
}

bool RecentFiles::MoveToFront(const QString& path) {
    const int index = files_.indexOf(path);
    if (index == 0) {
        return false;
    }
    if (index > 0) {
        files_.move(index, 0);
        return true;
    }
    files_.prepend(path);
    if (files_.size() > maximum_) {
        files_.removeLast();
    }
    return true;
}

void RecentFiles::Remove(const QString& path) {
    const int index = files_.indexOf(path);
    if (index < 0) {
        return;
    }
    files_.remove(index);
    emit signalFilesChanged(files_);
}

void RecentFiles::Clear() {
    if (files_.isEmpty()) {
        return;
    }
    files_.clear();
    emit signalFilesChanged(files_);
}

void RecentFiles::Load(const QString& filePath) {
    files_.clear();
    QFile file(filePath);
    // Only a regular file is read: a pipe in its place would block the start.
    if (QFileInfo(filePath).isFile() && file.open(QIODevice::ReadOnly)) {
        // At most maximum_ lines of at most kMaxEntryBytes each are read: a
        // longer line is no path and ends the list, whatever the file holds.
        QByteArray line;
        line.reserve(kMaxEntryBytes + 2);
        while (files_.size() < maximum_ && !file.atEnd()) {
            line.resize(kMaxEntryBytes + 2);
            const qint64 n = file.readLine(line.data(), line.size());
            if (n <= 0) break;
            line.resize(static_cast<int>(n));
            const bool complete = line.endsWith('\n');
            if (complete) line.chop(1);
            if (line.endsWith('\r')) line.chop(1);
            if (line.size() > kMaxEntryBytes || (!complete && !file.atEnd())) break;
            files_.append(QString::fromLocal8Bit(line));
        }
    }
    emit signalFilesChanged(files_);
}

bool RecentFiles::Save(const QString& filePath) const {
    // Written beside and renamed over, so a failed write keeps the old list.
    QSaveFile file(filePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        for (const QString& entry : files_) {
            stream << entry << '\n';
        }
        stream.flush();
        if (file.commit()) return true;
    }
    SettingsNotice::FileNotStored(filePath, file.errorString());
    return false;
}
