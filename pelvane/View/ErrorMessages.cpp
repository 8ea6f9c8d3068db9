/*
 * Maps numeric error codes to translation keys and builds the texts of the error box from them. A
 * failed connection result first becomes a code through ConnectionErrorCode; BuildErrorMessage
 * then finds the row, translates its keys through the caller's function and adds the printer name,
 * job machine or detail. The functions keep no state, so they can be called in any order.
 */
#include "View/ErrorMessages.h"

#include <iterator>

#include "Common/StringHelper.h"

namespace {
using E = ErrorEntry;
// The search returns the first match, so each code may appear only once; a second row for it would
// never be reached. The ascending order is for reading only.
constexpr ErrorEntry kErrors[] = {
    {0x0001, "W_LOAD_FILE_ERROR", "M_LOAD_STL_FILE_ERROR", E::NONE},
    {0x0002, "W_LOAD_FILE_ERROR", "M_LOAD_STP_FILE_ERROR", E::NONE},
    {0x0003, "W_LOAD_FILE_ERROR", "M_LOAD_IGS_FILE_ERROR", E::NONE},
    {0x2001, "W_PRINT_ERROR", "M_MACHINEMODEL_ERROR_DESC", E::NONE},
    {0x2002, "W_LOAD_FILE_ERROR", "M_LOAD_VXS_FILE_ERROR", E::NONE},
    {0x2003, "W_CONNECT_ERROR", "M_CHECK_USB_IS_CONNECTED", E::NONE},
    {0x2004, "W_LOAD_ERROR", "L_OUT_OF_MEMORY", E::NONE},
    {0x2005, "W_LOAD_FILE_ERROR", "M_LOAD_3MF_FILE_ERROR", E::NONE},
    {0x2100, "W_LOAD_FILE_ERROR", "M_PRINT_FILE_INCOMPATIBLE", E::NONE},
    {0x2101, "W_PRINT_ERROR", "M_PRINT_RESIN_MISMATCH", E::NONE},
    {0x2102, "W_PRINT_ERROR", "M_DCF_MISMATCH", E::NONE},
    {0x2103, "W_PRINT_ERROR", "M_PRINT_TANK_MISMATCH", E::NONE},
    {0x2105, "W_PRINT_ERROR", "M_OUT_OF_RESIN", E::NONE},
    {0x2106, "W_PRINT_ERROR", "M_PRINT_NEED_DO_REPOSITION", E::NONE},
    {0x3000, "W_CONNECT_ERROR", "M_CONNECT_NO_DEVICE", E::NONE},
    {0x3001, "W_CONNECT_ERROR", "M_CONNECT_NO_DEVICE", E::NONE},
    {0x3002, "W_CONNECT_ERROR", "M_CONNECT_NO_DEVICE", E::NONE},
    {0x3003, "W_CONNECT_ERROR", "M_FILE_NOT_FOUND", E::NONE},
    {0x3004, "W_CONNECT_ERROR", "M_CONNECT_MACHINE_NOT_IDLE", E::NONE},
    {0x3009, "W_CONNECT_ERROR", "M_NFC_MODULE_FAIL", E::NONE},
    {0x300A, "W_PRINT_ERROR", "M_CONNECT_NO_NFC_TAG", E::NONE},
    {0x300B, "W_CONNECT_ERROR", "M_INCORRECT_TAG", E::NONE},
    {0x300C, "W_CONNECT_ERROR", "M_MACHINE_ERROR", E::NONE},
    {0x300D, "W_PRINT_ERROR", "M_OUT_OF_RESIN", E::NONE},
    {0x3012, "W_CONNECT_ERROR", "M_NAME_EXISTS", E::NONE},
    {0x3013, "W_CONNECT_ERROR", "M_CONNECT_DATA_TRANSFER_FAIL", E::NONE},
    {0x3017, "W_CONNECT_ERROR", "M_GET_AP_LIST_FAIL", E::NONE},
    {0x3019, "W_CONNECT_ERROR", "M_CONNECT_AP_FAIL", E::NONE},
    {0x301A, "W_CONNECT_ERROR", "M_CONNECT_AP_FAIL", E::NONE},
    {0x4000, "W_LOAD_FILE_ERROR", "M_VXN_UNREADABLE", E::NONE},
    {0x4001, "W_CONNECT_ERROR", "M_FILE_NOT_FOUND", E::NONE},
    {0x4002, "W_LOAD_FILE_ERROR", "M_VXN_LOAD_PROFILE_ERROR", E::NONE},
    {0x4003, "W_SLICE_ERROR", "M_VXN_DCF_INCORRECT", E::REPLACE_PRINTER},
    {0x4004, "W_SLICE_ERROR", "M_VXN_UNKNOWN_SLICE_ERROR", E::NONE},
    {0x4005, "W_SLICE_ERROR", "M_VXN_HD_FULL", E::NONE},
    {0x4006, "W_SAVE_ERROR", "M_SAVE_FAILED", E::NONE},
    {0x4009, "W_SLICE_ERROR", "L_OUT_OF_MEMORY", E::NONE},
    {0x400A, "W_LOAD_FILE_ERROR", "M_VXNINCOMPATIBLE", E::APPEND_JOB_MACHINE},
    {0x4200, "W_UPGRADE_ERROR", "M_ONLINE_SERVICE_UNAVAILABLE", E::NONE},
    {0x4201, "W_UPGRADE_ERROR", "M_MACHINE_BUSY", E::NONE},
    {0x4202, "W_UPGRADE_ERROR", "M_FW_PRINTER_NOT_ANSWERING", E::NONE},
};
}  // namespace

// Scans the table from the start. The pointer refers to static data, so it stays valid and must
// not be deleted.
const ErrorEntry* FindErrorEntry(int code) {
    for (const ErrorEntry& entry : kErrors)
        if (entry.code == code) return &entry;
    return nullptr;
}

// Result 1 becomes 0x3000 and result 20 becomes 0x3013. Result 6 becomes 0x3005, which has no row
// and so shows the unknown error text.
int ConnectionErrorCode(int result) {
    return result == 0 ? 0 : result + 0x2FFF;
}

// text must hold a callable function, since it is called for every code, at least for the title
// and the subtitle. Code 0x2003 with a detail gives "2003", the translated text and the detail,
// each on its own line.
ErrorMessage BuildErrorMessage(int code, const std::function<QString(const QString&)>& text,
                               const QString& printerName, const QString& jobMachineName,
                               const QString& detail) {
    ErrorMessage box;
    box.title = text("L_WARNING");
    QString body;
    if (const ErrorEntry* entry = FindErrorEntry(code)) {
        box.subtitle = text(entry->titleKey);
        body = text(entry->messageKey);
        if (entry->extra == ErrorEntry::REPLACE_PRINTER) {
            // The replacement runs on the translated text, so a translation must keep the
            // %Printer% mark for the name to appear.
            body = ReplaceFirst(body, "%Printer%", printerName);
        } else if (entry->extra == ErrorEntry::APPEND_JOB_MACHINE) {
            body = body + " " + jobMachineName;
            box.usedJobMachineName = true;
        }
    } else {
        // body stays empty here, so the message holds just the code and, if given, the detail.
        box.subtitle = text("M_UNKNOWN_ERROR");
    }
    // An empty body is replaced by the detail, not joined to it, which avoids a blank line between
    // code and detail.
    if (!detail.isEmpty()) body = body.isEmpty() ? detail : body + "\n" + detail;
    // Negative codes print as their 32-bit pattern, like every other code.
    box.message =
        QString::number(static_cast<quint32>(code), 16).rightJustified(4, '0') + "\n" + body;
    return box;
}
