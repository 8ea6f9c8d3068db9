#pragma once
// Binding of the configuration library: the only way the program reads and
// writes its registry settings and system values.
#include <QString>

#include "Common/LibraryBinding.h"
#include "platform/WideChar.h"

class JovConfigWrapper : public LibraryBinding {
  public:
    JovConfigWrapper();
    ~JovConfigWrapper() override;

    /// The process-wide binding; loads "libjovconfig.so" from the application
    /// folder on first use and throws "jovconfig.dll: Failed to load library."
    /// when that fails.
    static JovConfigWrapper& Instance();
    /// The display name of a PrinterType through the one instance; empty
    /// when the configuration library does not load or names nothing.
    static QString PrinterNameOf(int printerType);

    // Pass-through forms: buffers are the caller's; a missing export leaves
    // them untouched. A failed write is said as setSettingsRegistry's is.
    void getBaseKeyString(jov_wchar* buffer, int length) const;
    void getCustomizedRegistry(jov_wchar* output, int length, const jov_wchar* baseKey,
                               const jov_wchar* section, const jov_wchar* valueName,
                               const jov_wchar* defaultValue) const;
    /// false when the export is missing or the write failed.
    bool setCustomizedRegistry(const jov_wchar* baseKey, const jov_wchar* section,
                               const jov_wchar* valueName, const jov_wchar* value) const;
    void getSystemSettings(const jov_wchar* key, jov_wchar* buffer, int length) const;

    /// The settings value (up to 1024 characters) or the default; empty when
    /// the export is missing.
    QString getSettingsRegistry(const QString& key, const QString& defaultValue) const;
    /// false when the export is missing or the write failed. A failed write
    /// is logged and said to the user once a run (Common/SettingsNotice.h).
    bool setSettingsRegistry(const QString& key, const QString& value) const;
    /// The system setting (up to 128 characters); empty for any non-zero
    /// result or a missing export.
    QString getSystemSettings(const QString& key) const;
    /// Display name of a PrinterType; empty when missing.
    QString toPrinterName(int printerType) const;
    /// PrinterType of a model name; PRINTER_NONE when the export is missing.
    int toPrinterType(const QString& name) const;

    QString GetSoftwareVersion() const;
    QString GetWindowsVersion() const;
    /// "CurrentPelvaneSupportedPrinterGroup" as a number; 0 when empty or
    /// not a number.
    int GetSupportedPrinterGroup() const;
    bool IsUseLowResolToPrintForZ10A() const;
    /// The file version of the printer type's print-job files; empty without
    /// asking the library for types that have none.
    QString GetFileVersion(int printerType) const;
    /// The system-setting key GetFileVersion reads; empty for none.
    static QString FileVersionKey(int printerType);
};
