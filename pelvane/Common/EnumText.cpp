/*
 * Turns integer codes into names by searching small tables. A code missing from its table gets a
 * fallback text instead of an error, so callers can pass any integer. The printer status alone
 * goes one step further: its name is a key that is translated before it is returned.
 */
#include "Common/EnumText.h"

#include <initializer_list>
#include <utility>

#include "Common/Translation.h"

namespace {

using Entry = std::pair<int, const char*>;

// The first matching entry wins. The result is a new QString, so nothing refers to the table
// afterwards; this matters because most callers pass a table that lives only for the duration of
// the call.
QString Lookup(std::initializer_list<Entry> table, int value, const char* other) {
    for (const Entry& entry : table) {
        if (entry.first == value) {
            return QString::fromLatin1(entry.second);
        }
    }
    return QString::fromLatin1(other);
}

// Shared by the two support lookups, which differ only in their fallback text. The codes start at
// 1, so 0 gets the fallback.
constexpr std::initializer_list<Entry> kSupportModes = {
    {1, "AUTO"},       {2, "USER"},        {3, "CONE"},      {4, "TREE"},
    {5, "TREEBRANCH"}, {6, "CONTACTAREA"}, {7, "NOTSUPPORT"}};

}  // namespace

QString PageStepToString(int pageStep) {
    return Lookup({{0, "NONE"}, {1, "POSITION"}, {2, "SUPPORT"}, {3, "SLICER"}, {4, "PRINT"}},
                  pageStep, "Unknown Page Step");
}

QString PositionPageToString(int positionPage) {
    return Lookup({{0, "NA"}, {1, "ROTATE"}, {2, "MOVE"}, {3, "SCALE"}}, positionPage,
                  "Unknown Position Page");
}

QString SupportModeToString(int supportMode) {
    return Lookup(kSupportModes, supportMode, "Unknown Support Mode");
}

QString SupportTypeToString(int supportMode) {
    return Lookup(kSupportModes, supportMode, "Unkonw type");
}

QString UnitsToString(int units) {
    return Lookup({{0, "mm"}, {1, "inch"}}, units, "Unknown units");
}

QString UiActionToString(int uiAction) {
    return Lookup({{0, "PRESS"}, {1, "MOVING"}, {2, "RELEASE"}}, uiAction, "UNKNOWN UiAction");
}

QString ProgressUserToString(int progressUser) {
    return Lookup({{0, "IMPORT"},
                   {1, "IMPORT_VXS"},
                   {2, "EXPORT_VXN"},
                   {3, "GENERATE_AUTO"},
                   {4, "GENERATE_USER"},
                   {5, "GENERATE_CONE"},
                   {6, "GENERATE_TREE"},
                   {7, "SLICE"},
                   {8, "PRINT"},
                   {9, "DOWNLOAD_FW_UPDATE_FILE"},
                   {10, "ORIENT"}},
                  progressUser, "UNKNOWN UiAction");
}

QString VexanFilePhaseToString(int phase) {
    return Lookup({{0, "Non"}, {1, "StlSaving"}, {2, "Slicing"}, {3, "Formatting"}}, phase,
                  "Unkonw type");
}

// Codes outside -1 to 5 count as busy: 6, for example, gives the translation of L_BUSY.
QString PrinterStatusToText(int printerStatus) {
    const QString key = Lookup({{0, "L_IDLE"},
                                {1, "L_PRINTING2"},
                                {2, "L_PAUSE"},
                                {3, "L_ERROR"},
                                {4, "L_FINISH"},
                                {5, "L_UPGRADING"},
                                {-1, "L_UNCONNECTED"}},
                               printerStatus, "L_BUSY");
    return Translation::Instance()->GetText(key);
}
