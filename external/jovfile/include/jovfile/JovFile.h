#pragma once
// jovfile: the print-job container (extension vxn) and the cipher and digest
// helpers the program uses for its own files.
//
// The library keeps ONE container for the whole process, with no handle:
// a writer builds a job (Create ... GenerateFile, Close) and a reader opens a
// job (Load or LoadHeader, queries, Close) in that same container. Load,
// LoadHeader and Create replace whatever the container held. Every export
// takes one process-wide lock for its own duration; a caller that needs a
// whole load-query-close sequence (or a whole job build) without another
// thread's load in between holds the same lock with LockContainer /
// UnlockContainer around it. The lock belongs to an owner: each thread acts
// for its own, or for another thread's (ActForContainerOwner), so that the
// threads of one job build write under the lock their caller holds while
// every other thread waits.
// No exception leaves an export.
//
// Texts are standard strings passed by value (UTF-8); paths are UTF-16
// strings (the Linux form of the wide strings) opened through their UTF-8 form.
//
// ---- File format, version 1.1 ---------------------------------------------
// All numbers little-endian. Texts: u32 byte length, then the bytes (no NUL).
// Lists: u32 element count, then the elements.
//
//   File header, 32 bytes:
//     0  8   magic "JOVJOB\r\n"
//     8  u16 format major version (1; a reader refuses a higher major)
//    10  u16 format minor version (1; higher minors only append fields)
//    12  u32 flags (0)
//    16  u64 total file size in bytes
//    24  u32 chunk count
//    28  u32 CRC-32 of bytes 0..27
//   Chunks, one after another up to the end of the file:
//     0  u32 chunk type (four ASCII characters, first character in byte 0)
//     4  u32 CRC-32 of the type (4 bytes), the payload length (8 bytes)
//        and the payload
//     8  u64 payload length
//    16  payload
//   Chunk order: "HEAD" once, "PTAB" once per power table in the order they
//   were set (none when no table was set), "PREV" at most once, "MODL" at
//   most once, "LAYR" once per layer in ascending layer index, "END " last. A reader skips chunk
//   types it does not know (after checking their CRC); fields appended to a known payload by a
//   higher minor version are ignored.
//
//   HEAD: text toolVersion, text text2, text infoText, text versionText,
//     i32 headerFlag, i32 layerCount, i32 jobValue5, i32 jobValue6,
//     i32 jobValue7, i32 dcfOff, text model, i32 jobValue3, f32 layerHeight,
//     i32 quality, text qualityWord, i32 modelValue, text fileVersion,
//     12 x text module versions, text hardwareId, text projectId,
//     text projectKeyDigest (SHA-256 of the project key, lower-case hex; the
//     key itself is never stored), f64 printTimeSeconds, f64 resinAmount,
//     u32 compressedTotal, text machineId,
//     since 1.1: text materialId (SetMaterialID; empty for 1.0 files).
//   PTAB: text tableName, text powerValue, 5 x i32 power values,
//     f32 layerHeight, text qualityWord, u16 qualityFlag, u8 arvoFlag.
//   PREV: the preview bytes (PNG as given).
//   MODL: 9 x f32 model values, then the model bytes (binary STL or project).
//   LAYR: i32 layerIndex, i32 firstRow, i32 lastRow, i32 value5, i32 value6,
//     i32 resinAmount, u32 powerTableIndex (position of the PTAB chunk that
//     was current when the layer was written; 0xFFFFFFFF for none),
//     list of u8, list of u16, list of f32, list of u8 compressed data.
//   END : u32 layer count (must equal the LAYR chunks and HEAD.layerCount).
//
// While a job is written its layers are kept in memory (compressed, as
// given) until GenerateFile, which writes them in index order whatever the
// order they arrived in.
// GenerateFile writes the file to a temporary file beside the target
// (created exclusively), flushes it and renames it over the target only when
// complete, so a failure never leaves a half-written job at the target.
// A reader checks every count and length against the file size and every
// CRC before it uses a chunk.
//
// ---- Header parts ------------------------------------------------------------
// What a printer with an Android panel receives ahead of the layers, built
// from a loaded job in the current layout (whatever the file's minor):
//   101 the job header: the HEAD payload above.
//   102 the power tables: u32 count, then per table u32 length and the PTAB
//       payload.
//   103 the layer parameters: u32 count, then per layer in index order
//       i32 layerIndex, i32 firstRow, i32 lastRow, i32 value5, i32 value6,
//       i32 resinAmount, u32 powerTableIndex, list of u8, list of u16,
//       list of f32, u64 byte count of the layer's compressed data.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Export.h"

// The exports keep C linkage (looked up by name) while four of them return a
// standard string by value, as the interface above says; clang warns of that.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

/// Progress callback handed along with a layer; the container calls it with
/// 100.0 once the layer is stored. May be null.
typedef void (*JovFileProgress)(float percent);

// ---- Result codes ----------------------------------------------------------
// Load and LoadHeader: 0 open; 99 no file at the path; 1 a job container of
// a newer major format version (not readable by this library); 2 the file
// cannot be opened or read; 3 not a job container; 4 truncated (shorter or
// longer than its header says, or a chunk runs past the end); 5 corrupted
// (a CRC does not match, a payload is malformed, a required chunk is
// missing, a layer is missing or present twice, or the header claims more
// chunks or layers than the file's size can hold).
// Writer calls: 0 done; 1 a bad argument; 2 no job created (or the container
// holds a loaded job); 3 the layer index was already written; 4 the file
// could not be written; 5 a layer of the job is missing.
// The layers of a job being written are kept in an unlinked temporary file
// (in the temporary folder of SetTempDir, else beside the job file), not in
// memory, until Generate copies them into the job file.
enum JovFileResult {
    JOVFILE_OK = 0,
    JOVFILE_NEWER_FORMAT = 1,
    JOVFILE_READ_ERROR = 2,
    JOVFILE_NOT_A_JOB = 3,
    JOVFILE_TRUNCATED = 4,
    JOVFILE_CORRUPTED = 5,
    JOVFILE_NOT_FOUND = 99,
};
/// The most layers a job may have: Create refuses more.
enum { JOVFILE_MAX_LAYER_COUNT = 1000000 };
/// TryLockContainer: another owner holds the container.
enum { JOVFILE_BUSY = 6 };
enum JovFileWriteResult {
    JOVFILE_WRITE_OK = 0,
    JOVFILE_WRITE_BAD_ARGUMENT = 1,
    JOVFILE_WRITE_NO_JOB = 2,
    JOVFILE_WRITE_DUPLICATE_LAYER = 3,
    JOVFILE_WRITE_IO_ERROR = 4,
    JOVFILE_WRITE_MISSING_LAYER = 5,
};
/// Reading calls of an open job (ReadSTL, GetPowerTable and the others
/// below): 1 an index out of range, 2 no job loaded (in full, for a layer).
enum JovFileReadResult {
    JOVFILE_INDEX_OUT_OF_RANGE = 1,
    JOVFILE_NO_LOADED_JOB = 2,
};

// ---- The process-wide lock ---------------------------------------------------

/// Takes the container's lock for the calling thread's owner (recursively);
/// the calls of other owners wait until the matching UnlockContainer.
/// Returns 0.
JOV_API int LockContainer();
/// As LockContainer, waiting at most timeoutMs: 0 taken, JOVFILE_BUSY when
/// another owner held the lock all that time.
JOV_API int TryLockContainer(int timeoutMs);
/// Releases one LockContainer of the calling thread's owner; 1 when it
/// holds none.
JOV_API int UnlockContainer();
/// The owner the calling thread acts for (never 0).
JOV_API uint64_t GetContainerOwner();
/// The calling thread acts for owner (a GetContainerOwner of another
/// thread) from now on; 0 makes it act for its own again. Returns 0.
JOV_API int ActForContainerOwner(uint64_t owner);

// ---- Writing a job -------------------------------------------------------------

/// Starts a new job in the container (what it held is dropped). layerCount
/// must be above 0 and at most JOVFILE_MAX_LAYER_COUNT (else 1, and the
/// container is left as it was). The machine id is derived from the model name.
JOV_API int Create(std::string toolVersion, std::string text2, std::string infoText,
                   std::string versionText, int headerFlag, int layerCount, int jobValue5,
                   int jobValue6, int jobValue7, int dcfOff, std::string model, int jobValue3,
                   float layerHeight, int quality, std::string qualityWord, int modelValue);
/// The output path of the job; empty gives 1.
JOV_API int SetFile(std::u16string path);
/// Working folder of the job. The file itself is always written through a
/// temporary file beside the output path, so that the final rename stays on
/// one file system.
JOV_API int SetTempDir(std::u16string folder);
/// The job's model bytes (copied) and nine values; null or 0 bytes give 1.
JOV_API int SetSTL(const void* bytes, unsigned int byteCount, float v1, float v2, float v3,
                   float v4, float v5, float v6, float v7, float v8, float v9);
/// The preview image bytes (copied as they are); 0 bytes clear the preview.
JOV_API int SetPreImg(const void* bytes, unsigned int byteCount);
/// Appends a power table; the layers written after it refer to it.
JOV_API int SetPowerTable(std::string tableName, std::string powerValue, int power1, int power2,
                          int power3, int power4, int power5, float layerHeight,
                          std::string qualityWord, uint16_t qualityFlag, bool arvoFlag);
JOV_API int SetFileVersion(std::string version);
JOV_API int SetModulesVersion(std::string v0, std::string v1, std::string v2, std::string v3,
                              std::string v4, std::string v5, std::string v6, std::string v7,
                              std::string v8, std::string v9, std::string v10, std::string v11);
JOV_API int SetHWID(std::string hardwareId);
/// 0 accepted; 1 when either text is empty or no job was created. Only the
/// SHA-256 digest of the key is kept.
JOV_API int SetProjectKey(const std::string& projectId, const std::string& projectKey);
/// The material identifier of the job (the material code of its resin);
/// 0, or 2 when no job was created.
JOV_API int SetMaterialID(std::string materialId);
/// Stores one layer (any order). data holds compressedSize bytes (null only
/// when compressedSize is 0). 0 stored; 1 bad index or data; 2 no job;
/// 3 index already written. The callback, when set, gets 100 once stored.
JOV_API int WriteLayer(int layerIndex, unsigned int compressedSize, int firstRow, int lastRow,
                       int value5, int value6, int resinAmount, const unsigned char* data,
                       const std::vector<unsigned char>& bytes, const std::vector<uint16_t>& shorts,
                       JovFileProgress callback);
/// As WriteLayer, with a list of floats.
JOV_API int WriteLayer2(int layerIndex, unsigned int compressedSize, int firstRow, int lastRow,
                        int value5, int value6, int resinAmount, const unsigned char* data,
                        const std::vector<unsigned char>& bytes,
                        const std::vector<uint16_t>& shorts, const std::vector<float>& floats,
                        JovFileProgress callback);
/// Writes the job file: 0 done; 2 no job; 1 no output path; 5 a layer of
/// 0 .. layerCount-1 was not written; 4 the file could not be written.
JOV_API int GenerateFile(double printTimeSeconds, double resinAmount, unsigned int compressedTotal);
/// Releases the container (job or loaded file). Returns 0.
JOV_API int Close();

// ---- Reading a job ---------------------------------------------------------------

/// Opens the whole job: every chunk is checked. Codes above.
JOV_API int Load(std::u16string path);
/// Opens the header only (HEAD and power tables); the file size, the
/// header's CRC and its chunk and layer counts (against the file size) are
/// checked, the layers are not read.
JOV_API int LoadHeader(std::u16string path);
/// The 17-character model identifier of the open job ("MZPRQMT" + model
/// digit + "3KVL00001"); empty for a model without a code or with no job.
JOV_API std::string GetMachineID();
/// The job's layer height, quality and quality word in the three readers
/// below are those of its first power table, the resin the job was built
/// with (the quality is that table's quality flag, which the formatting
/// library sets for the fine qualities of the models that flag one); the
/// header's values, the model's defaults, only stand in for a job without a
/// power table.
///
/// (1) layer count, (2) print time in whole seconds (truncated, bounded to
/// the int range, 0 for NaN), (3) resin id: the power value text of the
/// first power table, (4) resin amount, (5) layer height,
/// (6) quality, (7) model value, (8) total compressed layer bytes,
/// (9) the model's file-format version text, (10) the file version text
/// (SetFileVersion; the model's file-format version when none was set).
JOV_API void GetFileArguments(int& layerCount, int& printTimeSeconds, std::string& resinId,
                              float& resinAmount, float& layerHeight, int& quality, int& modelValue,
                              int& compressedTotal, std::string& formatVersion,
                              std::string& fileVersion);
/// (1) layer count, (2) model name, (3) tank (jobValue7 in decimal),
/// (4) hardware id, (5) layer height, (6) quality, (7) quality word,
/// (8) print time in seconds, (9) resin amount, (10) 1 when made with a
/// calibration file (dcfOff 0), else 0.
JOV_API void GetPrintInfo2(int& layerCount, std::string& model, std::string& tank,
                           std::string& hardwareId, float& layerHeight, int& quality,
                           std::string& qualityWord, float& printTimeSeconds, float& resinAmount,
                           int& calibrated);
/// (1) layer count, (2) resin: the table name of the first power table (the
/// program passes the resin name, a space and the resin mode), (3) model
/// name, (4) tool version,
/// (5) layer height, (6) quality, (7) quality word, (8) print time in
/// seconds, (9) resin amount, (10) jobValue3, (11) jobValue5,
/// (12) jobValue6, (13) jobValue7.
JOV_API void GetPrintInfo3(int& layerCount, std::string& resin, std::string& model,
                           std::string& toolVersion, float& layerHeight, int& quality,
                           std::string& qualityWord, float& printTimeSeconds, float& resinAmount,
                           int& jobValue3, int& jobValue5, int& jobValue6, int& jobValue7);
/// Replaces bytes with the job's model bytes; 0, or 2 without a loaded job.
JOV_API int ReadSTL(std::vector<unsigned char>& bytes);
/// Replaces bytes with the preview image bytes; 0, or 2 without a loaded job.
JOV_API int ReadPreImg(std::vector<unsigned char>& bytes);
/// Replaces values with the nine model values of the job (SetSTL's v1 to v9:
/// the program passes the model's X, Y and Z size in mm, its centre X and Y
/// and its height, then its X and Y scaling in percent and -100); 0, or 2
/// (values emptied) without a loaded job or without model data.
JOV_API int GetModelValues(std::vector<float>& values);
/// The material identifier (SetMaterialID) and the project id
/// (SetProjectKey) of the job; empty when none was set or with no job.
JOV_API std::string GetMaterialID();
JOV_API std::string GetProjectID();
/// Replace bytes with header part 101, 102 or 103 of the loaded job (layouts
/// above): 0, or 2 without a loaded job; part 103 needs a job opened with Load.
JOV_API int ReadL101(std::vector<unsigned char>& bytes);
JOV_API int ReadL102(std::vector<unsigned char>& bytes);
JOV_API int ReadL103(std::vector<unsigned char>& bytes);
/// Number of layers of the open job; 0 without one.
JOV_API int GetLayerCount();
/// One layer of a job opened with Load, read from the file and checked
/// again: 0; 1 index out of range; 2 no job loaded in full; 5 the layer's
/// chunk no longer matches its CRC or the file changed.
JOV_API int ReadLayer(int layerIndex, std::vector<unsigned char>& data, int& firstRow, int& lastRow,
                      int& value5, int& value6, int& resinAmount, std::vector<unsigned char>& bytes,
                      std::vector<uint16_t>& shorts, std::vector<float>& floats,
                      int& powerTableIndex);
/// Number of power tables of the open job.
JOV_API int GetPowerTableCount();
/// One power table: 0, or 1 when the index is out of range.
JOV_API int GetPowerTable(int tableIndex, std::string& tableName, std::string& powerValue,
                          int& power1, int& power2, int& power3, int& power4, int& power5,
                          float& layerHeight, std::string& qualityWord, uint16_t& qualityFlag,
                          bool& arvoFlag);
/// The file version, hardware id and the twelve module versions of the open
/// job, joined by '\n' in that order (14 lines); empty without a job.
JOV_API std::string GetVersionTexts();

// ---- Cipher and digest helpers ---------------------------------------------------
// Each returns the output length, or -1 on failure (then *output is null).
// *output is allocated with malloc and released by the caller with free.

/// AES-128 ECB with PKCS#7 padding (key of 16 bytes), output as Base64 text.
JOV_API int Encrypt_AES_ECB_PKSC7_BASE64(const unsigned char* input, int inputLength,
                                         unsigned char** output, const unsigned char* key,
                                         int keyLength);
/// Base64 text (line breaks and a final line feed allowed) to plain bytes.
JOV_API int Decrypt_AES_ECB_PKSC7_BASE64(const unsigned char* input, int inputLength,
                                         unsigned char** output, const unsigned char* key,
                                         int keyLength);
/// AES-128 CBC with PKCS#7 padding and a 16-byte vector; raw cipher bytes.
JOV_API int Encrypt_AES_CBC_PKSC7(const unsigned char* input, int inputLength,
                                  unsigned char** output, const unsigned char* key, int keyLength,
                                  const unsigned char* iv, int ivLength);
/// SHA-256 of the bytes as 64 lower-case hexadecimal characters (no NUL).
JOV_API int GetChecksum_SHA2(const unsigned char* input, int inputLength, unsigned char** output);

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
