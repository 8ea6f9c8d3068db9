#pragma once
// The imported calibration files in the program's DCF folder and the
// current selection, stored as a base name under "ARVO120VRDcfFile". Used on
// the GUI thread only.
#include <QString>
#include <QStringList>

class DcfStore {
  public:
    /// The store of the program's DCF folder; created on first use.
    static DcfStore* Instance();
    /// A store of another folder (the tests').
    explicit DcfStore(const QString& folder);

    /// Lists the folder's *.dcf files again and selects the stored one.
    void Refresh();
    /// Copies a valid calibration file into the folder (through a temporary
    /// file renamed over a same-named one) and selects it; false when the
    /// file is invalid or the copy fails, which leaves the folder as it was.
    bool Import(const QString& path);
    /// Removes the first file of that base name.
    void Delete(const QString& baseName);
    bool Contains(const QString& path) const;
    int Count() const { return files_.size(); }
    /// Sets the index when it is below the count; returns the count.
    int SetCurrentIndex(int index);
    int CurrentIndex() const { return currentIndex_; }
    QString CurrentName() const { return NameAt(currentIndex_); }
    QString CurrentFileName() const;
    QString NameAt(int index) const;
    QStringList Names() const;
    /// Index of the stored selection; -1 when it is not listed.
    int StoredIndex() const;
    void SaveCurrent() const;
    const QString& Folder() const { return folder_; }

  private:
    QString folder_;
    int currentIndex_ = -1;
    QStringList files_;
};
