#pragma once
// jovconnect: printer connection and command protocol.
//
// Conventions shared by every export:
// - API_Initial creates the process-wide connecting object; until then every
//   other export returns -1 (or does nothing).
// - int results: 0 success, otherwise an error code:
//     1  a command got no usable reply (after its retries), or a value of
//        its reply cannot be read (no number, or one out of range)
//     2  no device is chosen, or the type, index or device is unknown
//     3  the device could not be opened
//     4  the print-job file cannot be read
//     5  the printer is not idle
//     10, 11, 13, 14, 12  the printer refused the job announcement
//        (statuses 3, 1, 0, 2 and any other)
//     16 the job transfer was cancelled
//     20 the job transfer failed (write failed, no send credit)
//     21 the printer reports zero layers and zero time
//     22 the printer is not printing
//     23, 24, 25  the access-point count failed; 26, 27 joining failed
//     29 the printer answered without OK
//     30 a text holds a character its request field cannot carry (CR, LF,
//        and the field's own separators: ">" in SSIDs, keys and job names)
// - Narrow texts are zero-terminated bytes; a null input text is the empty
//   text. Output texts are copied into caller buffers of the sizes the
//   program allocates (given with each function), cut and zero-terminated.
// - Every device operation is serialised by the library; the Register*
//   functions are not, so a running transfer can be cancelled.
// - Every wait on the printer is bounded: a reply within the read time-out,
//   a write that cannot finish within the read time-out fails, and a closed
//   connection fails the call at once.
// - No exception leaves an export. Wi-Fi keys are never logged.
//
// Settings read from the environment when API_Initial runs:
//   JOV_CONNECT_BROADCAST_ADDRESS  discovery target, default 255.255.255.255
//   JOV_CONNECT_COMMAND_PORT       TCP port of printers whose discovery answer
//                                  names none, default 6013
//   JOV_CONNECT_USB_DIR            folder of the USB printer nodes (lp*),
//                                  default /dev/usb
//   JOV_CONNECT_READ_TIMEOUT_MS    time-out of one reply, 1 to 36000 (default)
#include "platform/Export.h"
#include "platform/WideChar.h"

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

JOV_EXPORT int API_Initial();

// Devices. type: 0 USB, 1 network.
JOV_EXPORT int API_SearchUSBDevice(int* count);
/// Searches devices of the type (network: a discovery datagram, answers
/// collected for timeoutMs), reads each one's identity, model and nickname
/// and copies the identities into at most *count buffers of textLength
/// bytes; *count then holds the number found. 0, 1 none found, 2 bad type,
/// 3 the search could not be sent.
JOV_EXPORT int API_GetDeviceList(int type, char** ids, int* count, int textLength, int timeoutMs);
/// field 0 search entry, 1 identity, 2 model, 3 nickname (128 bytes).
JOV_EXPORT int API_GetDeviceInfo(char* out, int type, int deviceIndex, int field);
JOV_EXPORT int API_ChooseDevice(int type, int index);
JOV_EXPORT int API_ConnectDeviceBySN(int type, const char* serial);
/// The address of an entry of the last network search ("a.b.c.d" or
/// "a.b.c.d:port"); 0 or 3.
JOV_EXPORT int API_ConnectNetWorkDevice(const char* address);
/// Sets the UDP discovery port (6013 until set); returns 0.
JOV_EXPORT int API_SetUpdPort(int port);
/// Callable from any thread while another call runs: the chosen printer's
/// connection stops, so the call in progress on it returns at once without
/// an answer, and so does every later one until a device is chosen (or
/// connected) again. 0; 1 when no call is in progress (the connection stays
/// usable); 2 without a chosen printer.
JOV_EXPORT int API_AbortCall();

// Printer information and status (texts 128 bytes unless said).
JOV_EXPORT int API_GetPrinterInfo(char* v, char* n, char* m, char* s, char* c);
JOV_EXPORT int API_GetPrinterStatus(int* status);
JOV_EXPORT int API_GetPrinterStatusWithErrorCode(int* status, int* errorCode);
JOV_EXPORT int API_GetPrintingStatus(int* layer, int* percent, int* time);
JOV_EXPORT int API_GetResinInfo(int* a, int* b, char* c, int* d, char* e, char* f, char* g);
JOV_EXPORT int API_GetResinInfo2(int* s, int* r, char* c, int* v, char* q);
JOV_EXPORT int API_GetTotalLayerAndTime(int* layers, int* time);
JOV_EXPORT int API_GetTankType(int* type);
/// Thirteen flags written as "0" or "1" (buffers of at least 2 bytes).
JOV_EXPORT int API_GetSensorStatusAV120(char* cT, char* cB, char* zlt, char* zlb, char* vS,
                                        char* lS, char* wH, char* yH, char* yF, char* cP, char* cLi,
                                        char* pS, char* tT);
JOV_EXPORT int API_GetRepositionProcessing(bool* on);
JOV_EXPORT int API_IsOpenModeSupported(bool* on);
JOV_EXPORT int API_GetNickName(char* out);
JOV_EXPORT int API_SetNickName(const char* name);
JOV_EXPORT int API_GetAndroidVersion(char* out);                                  // 32 bytes
JOV_EXPORT int API_GetLCMPanelVersion(char* out);                                 // 32 bytes
JOV_EXPORT int API_GetMacAddressLan(char* out);                                   // 32 bytes
JOV_EXPORT int API_GetMacAddressWifi(char* out);                                  // 32 bytes
JOV_EXPORT int API_GetLedUseTime(char* out);                                      // 64 bytes
JOV_EXPORT int API_GetPDSensorData(int index, char* setValue, char* laserPower);  // 64 bytes
JOV_EXPORT int API_GetLSULaserPWMvalues(char* p1, char* p2, char* p3, char* p4,
                                        char* p5);  // 64 bytes
JOV_EXPORT int API_GetLSUFlashParameter(char* s, char* c, char* p, char* l, char* t, char* w);
/// Fourteen texts of 64 bytes.
JOV_EXPORT int API_GetLSUFlashParameterAV150(char* o1, char* o2, char* o3, char* o4, char* o5,
                                             char* o6, char* o7, char* o8, char* o9, char* o10,
                                             char* o11, char* o12, char* o13, char* o14);

// Job records.
JOV_EXPORT int API_GetCurrJobIndexAndTotalSize(int* index, int* totalSize);
JOV_EXPORT int API_GetJobCounter(int* w, int* x, int* y, int* z, int* k);
JOV_EXPORT int API_GetJobInfo1(int jobIndex, int* x, int* y, int* z, int* l, char* r);
JOV_EXPORT int API_GetJobInfo2(int jobIndex, int* p, int* t, int* k, int* q);
JOV_EXPORT int API_GetJobInfo3(int jobIndex, float* e, int* r, int* h, float* a);
JOV_EXPORT int API_GetJobInfo4(int jobIndex, int* v, char* i, char* o2, char* o3, char* o4,
                               char* o5, char* o6);
JOV_EXPORT int API_GetLastUpdatedIndex(int* index);
JOV_EXPORT int API_SetLastUpdatedIndex(int index);

// Values.
JOV_EXPORT int API_GetZCompensation(bool* on);
/// The low byte 1 switches it on.
JOV_EXPORT int API_SetZCompensation(int on);
JOV_EXPORT int API_GetLaserPower(int* power);
JOV_EXPORT int API_SetLaserPower(int power);

// Wi-Fi.
/// Asks the printer for at most *count entries and copies their SSIDs into
/// the buffers of textLength bytes; *count then holds the number of access
/// points found: those listed and those the buffers had no room for.
JOV_EXPORT int API_GetApList(char** names, int* count, int textLength);
/// The access point's two values, -1 and -1 when it is not found.
JOV_EXPORT int API_GetApAttribute(const char* ssid, int* c, int* s);
/// The search for the SSID (also of API_GetApAttribute) asks for at most the
/// first 64 entries.
JOV_EXPORT int API_ConnectAp(const char* ssid, const char* key);
JOV_EXPORT int API_DisconnectAp();
JOV_EXPORT int API_IsconnectedAp(bool* connected, char* ssid, char* address);

// Jobs.
/// Reads the print-job file, chooses the sender by the job's machine id and
/// sends the job, calling progress with the percentage of layers sent.
JOV_EXPORT int API_SendPrintFile(const jov_wchar* path, void (*progress)(float percent));

// Firmware. The Send*Data functions return 0 or 2.
JOV_EXPORT int API_SetFWUpdateFileInfo_Engine(int size, const char* text);
JOV_EXPORT int API_SendFWData(const char* data, int length);
JOV_EXPORT int API_SkipSLAWarmup();
/// Writes the printer's answer ("START") into out (32 bytes).
JOV_EXPORT int API_StartFWUpdateFileInfo_LCM(int size, const char* checksum, char* out);
/// Sends the 21504 bytes from offset 256.
JOV_EXPORT int API_SendFWPanelData(const char* data, int length);
/// Writes the printer's answer ("FINISH") into out (32 bytes).
JOV_EXPORT int API_FinishFWUpdateFileInfo_LCM(char* out);
JOV_EXPORT int API_SetFWUpdateFileInfo_Android(int size, int kind, const char* checksum);
JOV_EXPORT int API_SendFWDataAndroid(const char* data, int length);
JOV_EXPORT int API_StartFWUpgradeProcess();

// Callbacks: stored until replaced; null removes.
/// Polled before each block of a transfer; true cancels it.
JOV_EXPORT void API_RegisterSendDataCancelCallback(bool (*callback)());
/// Called once when a transfer starts.
JOV_EXPORT void API_RegisterSendDataStartCallback(void (*callback)());
/// Called with the progress of a transfer: firmware bytes, or job layers.
JOV_EXPORT void API_RegisterSendDataUpdateCallback(void (*callback)(int total, int sent));
/// Receives (command number, code) of the job senders' failures.
JOV_EXPORT void API_RegisterErrorCodeCallback(void (*callback)(int command, int code));

// Printing information: one status thread per registered callback.
/// One reading: result 0 with the printer's serial number (F101 "S") and the
/// running job's total layers and time (F107 "L", "T"), or the code of the
/// failed query (2 while no device is chosen) with an empty serial and zero
/// totals. Called on the callback's own thread; serial lives for the call.
typedef void (*JovPrintingInfoCallback)(int result, const char* serial, int totalLayers,
                                        int totalTime);
/// Starts a thread that reads the printing information every periodMs
/// (1000 when not positive) and hands each reading to the callback. A
/// callback already registered keeps its thread. Readings wait while another
/// device operation (a job transfer) holds the connection. 0, or 2 for a
/// null callback.
JOV_EXPORT int API_RegisterPrintingInfoCallback(JovPrintingInfoCallback callback, int periodMs);
/// Stops the callback's thread and waits for it (at most the reading under
/// way); no call of the callback follows. From inside the callback itself
/// the thread is only told to stop. 0, or 2 when the callback is not
/// registered. Every thread also ends when the library is unloaded.
JOV_EXPORT int API_UnregisterPrintingInfoCallback(JovPrintingInfoCallback callback);

#ifdef __cplusplus
}
#endif
