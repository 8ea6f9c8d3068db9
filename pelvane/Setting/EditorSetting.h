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

    Units GetUnits() const { return units_; }
    /// Stores, writes "Units" and emits signalUnitsChanged when it changes.
    void SetUnits(Units units);

  signals:
    void signalUnitsChanged(EditorSetting::Units units);

  private:
    EditorSetting();
    Units units_ = MM;
};
