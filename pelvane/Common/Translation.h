#pragma once
// The process-wide text service: every visible text is looked up by key in
// the XML file of the current language ("en.xml", ... beside the program).
// A key without a text shows as the key itself.
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

class Translation : public QObject {
    Q_OBJECT

  public:
    /// The one service, created on first use (main thread) and never
    /// destroyed; reads the stored language but no file yet.
    static Translation* Instance();

    /// The text of key, or key when the current file has no entry for it.
    QString GetText(const QString& key) const;
    /// The keys GetText returned as themselves since the last call (tests
    /// look for keys a window asked for that the current file lacks).
    QSet<QString> TakeKeysWithoutText();
    /// Loads the language of index (any index outside the language table,
    /// Common/Languages.h, loads "en.xml" but is kept as it is), stores its
    /// file name and emits
    /// signalLanguageChanged(), also when the index did not change.
    void SetLanguage(int index);
    int GetLanguageIndex() const { return languageIndex_; }
    /// Two-letter code of the current index ("en" outside the table).
    QString GetLanguageCode() const;
    /// 22 for the languages of the CJK script, else 18.
    int GetUiFontPixelSize() const;
    /// Replaces the text map with the "t" entries of the file; a missing,
    /// unreadable or malformed file, or one that is no regular file (a pipe
    /// would block the start), leaves the map empty.
    void LoadLanguageFile(const QString& path);
    /// Loads the file of the current index without storing it (for texts
    /// shown before the start has chosen its language).
    void LoadCurrentLanguage();
    /// The text of key in the language of index, read from its file once
    /// and kept, without changing the current language (any thread); key
    /// when that file has no entry for it.
    QString GetTextIn(int index, const QString& key) const;

    /// The file of a language index ("en.xml" outside the table) and the index of
    /// a file name (0 for an unknown name).
    static QString LanguageFileName(int index);
    static int LanguageIndexOf(const QString& fileName);
    static bool IsCjkLanguage(int index);

    /// Folder of the language files; the application folder unless a test
    /// points it elsewhere.
    void SetLanguageFolder(const QString& folder);

    /// The stored language file name ("en.xml" when none is stored).
    static QString ReadStoredLanguage();
    static void WriteStoredLanguage(const QString& fileName);

  signals:
    void signalLanguageChanged();

  private:
    Translation();

    int languageIndex_ = 0;
    QString languageFolder_;
    QMap<QString, QString> texts_;
    // GetTextIn's own copy of the folder and the texts it read, under its mutex.
    mutable QMutex otherLanguagesMutex_;
    QString otherLanguagesFolder_;
    mutable QMap<int, QMap<QString, QString>> otherLanguages_;
    mutable QMutex keysWithoutTextMutex_;
    mutable QSet<QString> keysWithoutText_;
};
