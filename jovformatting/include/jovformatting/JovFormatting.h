#pragma once
// jovformatting: turns the layer images and exposure parameters of one print
// job into a print-job file (through jovfile and jovcompressor).
//
// Every API_ export works on one process-wide job: API_Initial creates it,
// API_Close drains the queued layers, closes the container and destroys it.
// Without a job every export returns -1 (-1.0 for the estimates) or does
// nothing. Exports are called from one thread at a time; layer work runs on
// the library's own threads. Wide texts are UTF-16, zero-terminated.
//
// Result codes: 0 success; -1 no job (or a null model name); 1 an argument
// out of range (negative or too large layer index, byte count of 0 or less,
// layer count of 0 or less, STL byte count 0, negative resin or quality
// position, layer height of 0 or less); 2 an empty text or path; 3 the
// container refused the project key; 4 the PNG layer path does not end in
// ".png" (case-sensitive); 5 the PNG layer file could not be read or
// decoded; 6 the PNG layer has another size than the model's image; 7 the
// container could not be generated (also when a queued layer failed); 8 the
// temporary folder is not an existing directory; 9 the layer pool did not
// become idle in time; 10 the print-file core failed (unknown model or one
// without image dimensions, a job the container refused, STL, power table,
// layer).
//
// A layer byte count above 0 but shorter than the layer image fails the
// layer, not the call's checks: the blocking calls return 10; the
// asynchronous ones return 0 and API_GeneratePrintFile then returns 7.
//
// API_Initial first waits for the layers still queued or running, as
// API_Close does, since the new job replaces what they use.
//
// Layer images: 32-bit pixels, rows from the top, 4 bytes a pixel of which
// the first (blue) is read; 255 is background. A buffer handed to an
// asynchronous layer export stays the caller's and must stay unchanged until
// its image index comes back from API_GetAvailableImageIndex or the wait
// export returns.
#include "jovformatting/IFormattingFramework.h"
#include "platform/Export.h"
#include "platform/WideChar.h"

typedef void (*JovFormattingProgress)(float percent);

// ---- Job set-up ---------------------------------------------------------------
JOV_API int API_Initial(const char* modelName, int layerCount, int jobValue3, bool calibration,
                        int jobValue5, int jobValue6, int jobValue7);
JOV_API int API_SetFile(const jov_wchar* path);
JOV_API int API_SetTempDirectory(const jov_wchar* folder);
/// Also exported as API_SetSTL3.
JOV_API int API_SetSTL(const void* stlBytes, unsigned byteCount, float v1, float v2, float v3,
                       float v4, float v5, float v6);
JOV_API int API_SetSTL3(const void* stlBytes, unsigned byteCount, float v1, float v2, float v3,
                        float v4, float v5, float v6);
/// Also exported as API_SetSTL4.
JOV_API int API_SetSTL2(const void* stlBytes, unsigned byteCount, float v1, float v2, float v3,
                        float v4, float v5, float v6, float v7, float v8, float v9);
JOV_API int API_SetSTL4(const void* stlBytes, unsigned byteCount, float v1, float v2, float v3,
                        float v4, float v5, float v6, float v7, float v8, float v9);
JOV_API int API_SetPreviewImageData(const void* pngBytes, unsigned byteCount);
/// 0, 2 for an empty path or a file that cannot be read.
JOV_API int API_SetPreviewImageFile(const jov_wchar* pngPath);
JOV_API int API_SetResin(const char* tableName, const char* materialCode, int resinPosition,
                         float layerHeight, int qualityPosition);
JOV_API int API_SetResin2(const char* tableName, float layerHeight);
JOV_API void API_SetLowResoResin(bool enable, int layerCount);
JOV_API int API_SetProjectKey(const char* projectId, const char* projectKey);
JOV_API int API_SetFileVersion(const char* version);
JOV_API void API_SetModulesVersion(const char* v0, const char* v1, const char* v2, const char* v3,
                                   const char* v4, const char* v5, const char* v6, const char* v7,
                                   const char* v8, const char* v9, const char* v10,
                                   const char* v11);
JOV_API int API_SetHWID(const char* hardwareId);
/// The table is kept by reference until API_Close; the caller keeps it unchanged.
JOV_API int API_SetDCFTable(const unsigned char* table, unsigned width, unsigned height);
JOV_API int API_SetThreadNumber(int count);
/// Copies "1.3.0.1", cut to bufferLength - 1 characters and a zero.
JOV_API int API_GetModuleVersion(char* buffer, int bufferLength);

// ---- Print parameters (passed on to the laser setting of the model) ----------
JOV_API int API_SetPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                                  double r9, int r10, int r11, int r12);
JOV_API int API_SetPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11, double r12, int r13, int r14,
                                     int r15);
JOV_API int API_SetPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11);
JOV_API int API_AddPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                                  double r9, int r10, int r11, int r12);
JOV_API int API_AddPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11, double r12, int r13, int r14,
                                     int r15, int r16);
JOV_API int API_AddPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11);
JOV_API int API_AddPrintParameterAV120vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7,
                                         int r8, int r9, int r10, int r11, double r12, int r13,
                                         int r14, int r15, int r16);
JOV_API int API_AddPrintParameterAV150vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7,
                                         int r8, int r9, int r10, int r11, int r12, int r13,
                                         int r14, int r15, int r16, int r17, int r18, int r19);

// ---- Layer generation ------------------------------------------------------------
JOV_API int API_GenerateLayerData(int layerIndex, const void* image, int byteCount,
                                  JovFormattingProgress progress);
JOV_API int API_GenerateLayerData2(int layerIndex, const jov_wchar* pngPath,
                                   JovFormattingProgress progress);
JOV_API int API_GenerateLayerDataThread(int layerIndex, const void* image, int byteCount,
                                        JovFormattingProgress progress);
JOV_API int API_WaitAllThreads();
/// Layers queued with the two image-index exports below are written to the
/// container one at a time in the order they were queued, whatever order
/// the library's threads finish them in.
JOV_API int API_GenerateLayerDataThread3(int layerIndex, int imageIndex, const void* image,
                                         int byteCount, JovFormattingProgress progress);
/// Draws a layer into image, the caller's buffer of byteCount bytes; 0 when
/// drawn. drawnRows holds the image's first and last row; a draw that knows
/// that the rows outside a smaller range are white (255) gives that range
/// (first above last: all white), which spares the library reading them.
/// Called on one of the library's threads, several at a time for different
/// layers and buffers.
typedef int (*JovFormattingDrawLayer)(void* context, int layerIndex, void* image, int byteCount,
                                      int* drawnRows);
/// As API_GenerateLayerDataThread3, with the layer drawn on the library's
/// thread that encodes it: draw(context, layerIndex, image, byteCount) runs
/// first, then the layer is generated from image. A draw that does not
/// return 0 fails the layer (API_GeneratePrintFile then returns 7). 1 also
/// for a null draw. The buffer comes back through API_GetAvailableImageIndex
/// as with API_GenerateLayerDataThread3; context must outlive the wait.
/// With one-byte pixels and a buffer of JOV_FORMATTING_LAYER_ROOM(width,
/// rows) bytes or more, the layer is built in the buffer itself, over its
/// pixels: the next draw into it finds none of the image it drew.
#define JOV_FORMATTING_LAYER_ROOM(width, rows) (32 + (rows) * ((width) + 4))
JOV_API int API_GenerateLayerDataThread4(int layerIndex, int imageIndex, void* image, int byteCount,
                                         JovFormattingDrawLayer draw, void* context,
                                         JovFormattingProgress progress);
/// Bytes per pixel of the layer images queued from now on with the two
/// exports above: 4 (default; the first byte of each pixel is its grey
/// value) or 1 (one grey byte per pixel, rows without padding). 0 when set,
/// 1 for any other value. API_Initial sets 4 again.
JOV_API int API_SetLayerPixelBytes(int bytes);
/// A free image index, or -1 when none came free within the time-out.
JOV_API int API_GetAvailableImageIndex(int timeoutMs);
JOV_API int API_WaitAllThreads2(int timeoutMs);

// ---- Finishing and estimates -----------------------------------------------------
JOV_API int API_GeneratePrintFile();
JOV_API double API_GetPrintTime();
JOV_API double API_GetResinConsumption();
JOV_API void API_Close();

/// A new, independent job object, owned by the caller; the API_ exports never touch it.
JOV_API JovFormatting::IFormattingFramework* CreateFormattingInstance();
