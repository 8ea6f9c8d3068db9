#pragma once
// The recent-files list: at most ten paths, most recent first, kept in a
// plain text file of one path per line.
#include <QObject>
#include <QString>
#include <QVector>

class RecentFiles : public QObject {
    Q_OBJECT

  public:
    explicit RecentFiles(int maximum = 10);

    /// The program's list, built before main (see the start-up objects).
    static RecentFiles* Instance();

    /// Moves or inserts path at the front; emits signalFilesChanged when the
    /// list changed.
    void Add(const QString& path);
    /// Paths compare as exact, case-sensitive texts. True when the list
    /// changed; a new path beyond the maximum drops the oldest.
    bool MoveToFront(const QString& path);
    /// Removes the first equal entry and emits; nothing when none is equal.
    void Remove(const QString& path);
    /// Empties a non-empty list and emits.
    void Clear();
    /// Longest line the list reads: a path (PATH_MAX) with its line end.
    static constexpr int kMaxEntryBytes = 4096;

    /// Replaces the list with the file's first lines (also empty ones) and
    /// emits, also when the file is missing or no regular file (the list is
    /// then empty). Reads
    /// no more than the maximum number of lines; a line longer than
    /// kMaxEntryBytes ends the list there.
    void Load(const QString& filePath);
    /// Writes every entry and a line feed. A file that cannot be written
    /// keeps its old list and is logged and told (SettingsNotice); false
    /// then.
    bool Save(const QString& filePath) const;

    const QVector<QString>& Files() const { return files_; }
    int Maximum() const { return maximum_; }

  signals:
    void signalFilesChanged(QVector<QString> files);

  private:
    int maximum_;
    QVector<QString> files_;
};
