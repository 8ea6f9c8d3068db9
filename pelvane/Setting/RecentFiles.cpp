#include "Setting/RecentFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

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
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            if (files_.size() < maximum_) {
                files_.append(line);
            }
        }
    }
    emit signalFilesChanged(files_);
}

void RecentFiles::Save(const QString& filePath) const {
    // Written beside and renamed over, so a failed write keeps the old list.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return;
    }
    QTextStream stream(&file);
    for (const QString& entry : files_) {
        stream << entry << '\n';
    }
    stream.flush();
    file.commit();
}
