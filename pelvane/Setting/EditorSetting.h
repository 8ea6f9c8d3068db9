#pragma once
// The editor's length units (millimetres or inches), kept under "Units".
#include <QObject>

class EditorSetting : public QObject {
    Q_OBJECT

  public:
    enum Units { MM = 0, INCH = 1 };
    Q_ENUM(Units)

    /// The one object; on creation reads "Units" (default "0").
    static EditorSetting* Instance();

    /// The stored number as units; a number that is no row (a damaged or
    /// foreign settings file) gives the default, millimetres.
    Units GetUnits() const { return stored_ == INCH ? INCH : MM; }
    /// Stores the number and writes "Units" when it changes; emits
    /// signalUnitsChanged when the units it gives change.
    void SetUnits(int units);

  signals:
    void signalUnitsChanged(EditorSetting::Units units);

  private:
    EditorSetting();
    // Kept as read: an enum may hold only its rows.
    int stored_ = MM;
};
