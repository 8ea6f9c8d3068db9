/*
 * Answers questions about printer models from constant tables, translating between names, type
 * numbers, groups and status classes. The type number ties the model tables together:
 * ToPrinterType finds it from a name, the SLA and RDV lists decide which group supports it, and
 * ListName and ToPrinterName use it as an index. Lookups that find nothing return a fixed value
 * (14, 98, an empty view or an empty list) rather than failing.
 */
#include "PrinterModels.h"

#include <array>

#include "platform/Numbers.h"

namespace JovConfig {
namespace {

// The position is the printer type, so reordering or inserting entries changes what ListName and
// ToPrinterName return.
constexpr std::array<std::string_view, 12> kListNames = {
    "Zerin 1.0",         "Zerin 1.0A",
    "Arvo150 vR",        "Durano3400 vR",
    "Zerin Ultrafine",   "Arvo120 vR",
    "Brisa100 vR",       "VEMMO TARSA XS",
    "Arvo100 vR",        "Zerin Ultrafine EngVer",
    "Zerin 1.0A EngVer", "Arvo150 vR EngVer"};

struct AcceptedName {
    std::string_view text;
    int type;
};

// Display names of 0-6 and 8 plus their other spellings; type 7 is known only
// by its Mivo names, and the EngVer names are not accepted.
constexpr AcceptedName kAccepted[] = {
    {"Zerin 1.0", 0},       {"ZERIN 1.0", 0},       {"Zerin 1.0A", 1},    {"ZERIN 1.0A", 1},
    {"Arvo150 vR", 2},      {"ARVO150 VR", 2},      {"Durano3400 vR", 3}, {"DURANO3400 VR", 3},
    {"Zerin Ultrafine", 4}, {"ZERIN ULTRAFINE", 4}, {"Arvo120 vR", 5},    {"ARVO120 VR", 5},
    {"Brisa100 vR", 6},     {"BRISA100 VR", 6},     {"Mivo100 vR", 7},    {"MIVO100 VR", 7},
    {"Arvo100 vR", 8},      {"ARVO100 VR", 8},
};

struct StatusClass {
    int number;
    int statusClass;
};

constexpr StatusClass kStatusClasses[] = {
    {0, 0},   {1, 1},  {2, 2},   {3, 3},   {4, 2},   {5, 2},   {6, 2},   {7, 2},  {8, 2},  {9, 2},
    {10, 10}, {11, 2}, {12, 12}, {13, 13}, {14, 13}, {15, 13}, {16, 16}, {17, 2}, {18, 2},
};

constexpr int kSla[] = {0, 1, 4};
constexpr int kRdv[] = {6, 8, 5, 2};

}  // namespace

std::span<const int> PrinterModels::SlaPrinters() {
    return kSla;
}
std::span<const int> PrinterModels::RdvPrinters() {
    return kRdv;
}

std::span<const int> PrinterModels::SupportedPrinters(int group) {
    if (group == 0) return kSla;
    if (group == 1) return kRdv;
    return {};
}

// Type 14, the unknown type, is in neither list, so an unrecognised name is never supported.
bool PrinterModels::IsSupported(int group, int printerType) {
    for (int t : SupportedPrinters(group)) {
        if (t == printerType) return true;
    }
    return false;
}

std::string_view PrinterModels::ListName(int printerType) {
    if (printerType < 0 || printerType >= static_cast<int>(kListNames.size())) return {};
    return kListNames[static_cast<std::size_t>(printerType)];
}

int PrinterModels::ToPrinterType(std::string_view modelName) {
    for (const auto& entry : kAccepted) {
        if (entry.text == modelName) return entry.type;
    }
    return kUnknownPrinterType;
}

// Type 7 gives an empty name although ListName has one for it, so a name that ToPrinterType maps
// to 7 cannot be turned back here.
std::string_view PrinterModels::ToPrinterName(int printerType) {
    if (printerType < 0 || printerType > 8 || printerType == 7) return {};
    return kListNames[static_cast<std::size_t>(printerType)];
}

// Several numbers share a class: "14" gives 13 and "4" gives 2, while "19" is not in the table and
// gives 98.
int PrinterModels::ToPrinterStatus(std::string_view statusNumber) {
    long long number = jov::platform::ParseSaturatedInt(statusNumber);
    for (const auto& entry : kStatusClasses) {
        if (entry.number == number) return entry.statusClass;
    }
    return 98;
}

}  // namespace JovConfig
