#pragma once
// jovconfig: the system's settings store.
//
// Conventions shared by every export:
// - Wide texts are UTF-16 (jov_wchar), narrow texts are bytes; both are
//   zero-terminated. String arguments must not be null unless stated; a null
//   one is treated as the empty text (never a crash).
// - Texts leave through a caller buffer dst of capacity dstLen characters:
//   at most dstLen - 1 characters and a terminating zero are written. With a
//   null dst or dstLen < 1 nothing is written.
// - int results: 0 success, -1 unknown key or null list pointer, -2 list
//   buffer too small; setSystemSettings also 1 for a known read-only key.
//   Setters also give -1 for a number text that cannot be read; the stored
//   value then stays.
// - No exception leaves an export. Every export takes one process-wide lock,
//   so calls from several threads are serialised.
//
// Settings read from the environment (each read when it is used):
//   JOV_REGISTRY_DIR            folder of the registry store (platform layer)
//   JOV_CONFIG_DES_KEY          default DES key, default "47350618"
//   JOV_CONFIG_DES_IV           default DES IV, default "61572804"
//   JOV_CONFIG_SERVICE_HOST     host[:port] of the web services, default
//                               empty: isServiceAlive then sends nothing
//   JOV_CONFIG_SERVICE_CA_FILE  PEM file of the certificates trusted for
//                               "https://" requests, default empty: the
//                               system's trusted certificates
#include "platform/Export.h"
#include "platform/WideChar.h"

#ifdef __cplusplus
#include <string>

namespace JovConfig {

/// A per-model configuration collection. Collections are owned by the
/// library and stay valid until the process ends: never delete one.
class JOV_EXPORT ConfigCollectionBase {
  public:
    virtual ~ConfigCollectionBase();
    /// The print-job file type of the model (0 to 5).
    virtual int GetJobFileType() const = 0;

    /// The type and its name ("Z10_vxn", ...), stored by InitJobFolders.
    int JobFileType() const { return jobFileType_; }
    const std::string& JobFileTypeName() const { return jobFileTypeName_; }

    /// Stores the job-file type, creates the temporary and profile folders
    /// (one level; failures ignored) and runs InitModelDefaults.
    void InitJobFolders();
    /// Gives the scale values of the settings key their default "1.0",
    /// records "DefaultModel" and "FileType", and loads "DefaultSN",
    /// "DefaultIP" and "DefaultPort" into the settings. Failures are ignored.
    void InitModelDefaults();

    /// Name of a job-file type; "Unkwown File vxn Type" for any other value.
    static const char* JobFileTypeNameOf(int type);

  protected:
    ConfigCollectionBase() = default;

  private:
    int jobFileType_ = -1;
    std::string jobFileTypeName_;
};

}  // namespace JovConfig
typedef JovConfig::ConfigCollectionBase JovConfigCollection;
#else
#include <stdbool.h>
typedef struct JovConfigCollection JovConfigCollection;
#endif

// ---- Registry keys and values (HKEY_CURRENT_USER) --------------------------
// The base key is "SOFTWARE\" + the folder of the supported printer group
// ("Pelvane_Zerin" for 0, "Ravik_OVIX" for 1, empty otherwise); the login and
// settings keys append "\login" and "\jovsetting". Missing keys are created,
// also by the readers.

/// Copies the base, login or settings key path.
JOV_API void getBaseKeyString(jov_wchar* dst, int dstLen);
JOV_API void getLoginKeyString(jov_wchar* dst, int dstLen);
JOV_API void getSettingsKeyString(jov_wchar* dst, int dstLen);
/// Writes a REG_SZ value under the base / settings key; true on success.
JOV_API bool setBaseRegistry(const jov_wchar* valueName, const jov_wchar* value);
JOV_API bool setSettingsRegistry(const jov_wchar* valueName, const jov_wchar* value);
/// Copies the value under the base / settings key, or defaultValue when the
/// key cannot be opened or the value is missing or not a text.
JOV_API void getBaseRegistry(jov_wchar* dst, int dstLen, const jov_wchar* valueName,
                             const jov_wchar* defaultValue);
JOV_API void getSettingsRegistry(jov_wchar* dst, int dstLen, const jov_wchar* valueName,
                                 const jov_wchar* defaultValue);
/// keyPath loses its first component (the root named in it is never used);
/// the value lives below the rest and then subKey. The setter creates both
/// keys; false on failure.
JOV_API bool setCustomizedRegistry(const jov_wchar* keyPath, const jov_wchar* subKey,
                                   const jov_wchar* valueName, const jov_wchar* value);
/// Copies the value, defaultValue when subKey or the value is missing (the
/// subkey is not created), the empty text when keyPath cannot be opened.
JOV_API void getCustomizedRegistry(jov_wchar* dst, int dstLen, const jov_wchar* keyPath,
                                   const jov_wchar* subKey, const jov_wchar* valueName,
                                   const jov_wchar* defaultValue);

// ---- Key/value table (in memory; keys exact) --------------------------------
// The library writes one entry, "registryFolder", at each registry operation.

/// "1"/"yes"/"true" true, "0"/"no"/"false" false, else defaultValue.
JOV_API bool getBool(const jov_wchar* key, bool defaultValue);
/// The entry read as a leading decimal int; defaultValue when missing, not a
/// number or out of range.
JOV_API int getInteger(const jov_wchar* key, int defaultValue);
/// Copies the entry, or defaultValue.
JOV_API void getString(jov_wchar* dst, int dstLen, const jov_wchar* key,
                       const jov_wchar* defaultValue);

// ---- Small services --------------------------------------------------------

/// Copies text shortened to maxLen characters: its head, "..." and its last
/// tailLen characters. A negative maxLen or a text of at most maxLen leaves
/// the text whole; tailLen is clamped to 0..max(0, maxLen - 3) and to the
/// text's length. Always returns 0.
JOV_API int getLimitedLengthString(int maxLen, const jov_wchar* text, int tailLen, jov_wchar* dst,
                                   int dstLen);
/// True when a "DisplayName" of the uninstall lists under HKEY_LOCAL_MACHINE
/// contains displayName (case-sensitive).
JOV_API bool isSoftwareInstalled(const char* displayName);
/// Copy the SLA list (0, 1, 4) or the RDV list (6, 8, 5, 2) and set *count.
/// -1 for a null types or count, -2 when *count is below the list's length
/// (nothing written), else 0.
JOV_API int getSupportPrinterTypeSLAPrinters(int* types, int* count);
JOV_API int getSupportPrinterTypeRDVPrinters(int* types, int* count);
/// printerType is in the list of the current supported printer group.
JOV_API bool isSupport(int printerType);
/// Accepts a version text; it has no effect.
JOV_API void setSoftwareVersion(const jov_wchar* version);

// ---- Printer model names ---------------------------------------------------

/// Model name (exact) to PrinterType; 14 when unknown.
JOV_API int toPrinterType(const char* modelName);
/// Copies the display name of types 0-6 and 8, the empty text for others.
/// Always returns 0.
JOV_API int toPrinterName(int printerType, char* dst, int dstLen);
/// Status number text (read as atoi) to its status class; 98 when unknown.
JOV_API int toPrinterStatus(const char* statusNumber);

// ---- Settings groups (in memory, per process) ------------------------------
// Getters copy only when they return 0. On -1 the system and Wi-Fi getters
// leave the empty text in dst, the printer and slicer getters leave dst
// untouched. Flag getters give false for an unknown key.

JOV_API bool getSystemFlags(const char* key);
/// 0 stored (low byte of value), -1 computed or unknown key.
JOV_API int setSystemFlags(const char* key, int value);
JOV_API int getSystemSettings(const jov_wchar* key, jov_wchar* dst, int dstLen);
/// 0 stored, 1 read-only key (ignored), -1 unknown key or unreadable number.
JOV_API int setSystemSettings(const jov_wchar* key, const jov_wchar* value);
JOV_API int getPrinterSettings(const char* key, char* dst, int dstLen);
JOV_API int setPrinterSettings(const char* key, const char* value);
JOV_API bool getSlicerFlags(const char* key);
JOV_API int setSlicerFlags(const char* key, int value);
JOV_API int getSlicerSettings(const char* key, char* dst, int dstLen);
JOV_API int setSlicerSettings(const char* key, const char* value);
JOV_API bool getWifiFlags(const char* key);
JOV_API int setWifiFlags(const char* key, int value);
JOV_API int getWifiSettings(const char* key, char* dst, int dstLen);
JOV_API int setWifiSettings(const char* key, const char* value);

// ---- Per-model collections -------------------------------------------------

/// Stores type as the wrapper type and makes a new collection for
/// PrinterType type current; returns it (owned by the library), or null for
/// 7 and values outside 0..8.
JOV_API JovConfigCollection* setConfigWrapperType(int type);
/// The wrapper type (initially 6 in group 1, else 0).
JOV_API int getConfigWrapperType(void);

// ---- Value encryption (DES-CBC, Base64 without line breaks) ----------------
// Null plainText/cipherText is the empty text; null key or iv takes the
// default (JOV_CONFIG_DES_KEY / JOV_CONFIG_DES_IV). Only the first 8 bytes of
// key and iv are used. The cipher text may end in one LF or CR LF; the empty
// text decrypts to the empty text. Both return false, with dst set to the
// empty text when it can be, for a key or iv shorter than 8 bytes, input that
// is not a cipher text, or a dst too small for the whole result.

JOV_API bool desEncrypt(const char* plainText, char* dst, int dstLen, const char* key,
                        const char* iv);
JOV_API bool desDecrypt(const char* cipherText, char* dst, int dstLen, const char* key,
                        const char* iv);

// ---- Online service query ---------------------------------------------------

/// Sends the requests of kind (0 banner; 2, 4, 5 update checks) to
/// JOV_CONFIG_SERVICE_HOST over HTTPS (certificate and host name checked),
/// one connection each, and is true when every reply's status line holds
/// "OK". False for other kinds and when no host is set (nothing is sent).
/// Blocks up to 5 s to connect and 5 s for the reply per request.
JOV_API bool isServiceAlive(int kind);
