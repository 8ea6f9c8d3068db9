/*
 * Holds one constant row for each printer model and answers questions about a printer type from
 * it. PrinterModelOf finds the row or falls back to kNoPrinter, so a caller gets a usable row for
 * any number. FamilyOf goes through that lookup, while IsLaserFamily, ImageLineMultiplier and
 * LowResolutionLayerLimit derive their rules from the family instead of a field of their own. The
 * table is checked at compile time and nothing changes it at run time.
 */
#include "Controller/Printer/PrinterModels.h"

#include <algorithm>
#include <array>

namespace {

// One row a model, in PrinterType order; each names what differs from no
// printer (the member defaults).
constexpr std::array<PrinterModel, 12> kModels = {{
    {.type = PRINTER_ZERIN_1_0,
     .name = "Zerin 1.0",
     .family = PrinterFamily::Z10,
     .searchGroup = 0,
     .platformWidthMm = 128,
     .platformDepthMm = 128,
     .printableWidthMm = 128,
     .printableDepthMm = 128,
     .buildHeightMm = 200,
     .imageWidthPx = 3024,
     .imageHeightPx = 3024,
     .supportThresholdRow = 0,
     .thumbnail = ":/printer/references/ic-thumbnail-zerin-1-0.png",
     .modelCode = "MZPRQMT13KVL"},
    {.type = PRINTER_ZERIN_1_0A,
     .name = "Zerin 1.0A",
     .family = PrinterFamily::Z10A,
     .searchGroup = 0,
     .virtualListPosition = 1,
     .virtualInSearch = true,
     .platformWidthMm = 128,
     .platformDepthMm = 128,
     .printableWidthMm = 128,
     .printableDepthMm = 128,
     .buildHeightMm = 200,
     .imageWidthPx = 3024,
     .imageHeightPx = 3024,
     .baseZScale = 1.2f,
     .supportThresholdRow = 0,
     .thumbnail = ":/printer/references/ic-thumbnail-zerin-1-0-a.png",
     .settingWord = "Z10A",
     .fileVersionKey = "Z10A_FileVersion",
     .modelCode = "MZPRQMT23KVL",
     .openModeProfiles = true,
     .openModeOffer = OpenModeOffer::WhenPrinterSupports,
     .hasJobRecords = true,
     .powerTable = PowerTableKind::Z10A},
    {.type = PRINTER_ARVO150,
     .name = "Arvo150 vR",
     .family = PrinterFamily::Av150,
     .searchGroup = 1,
     .virtualListPosition = 3,
     .virtualInSearch = true,
     .platformWidthMm = 150,
     .platformDepthMm = 150,
     .printableWidthMm = 150,
     .printableDepthMm = 150,
     .buildHeightMm = 200,
     .imageWidthPx = 3552,
     .imageHeightPx = 3552,
     .baseZScale = 1.2f,
     .discoveryPortUdp = 6015,
     .thumbnail = ":/printer/references/ic-thumbnail-arvo-150-v-r.png",
     .settingWord = "ARVO150VR",
     .fileVersionKey = "ZARVO150VR_FileVersion",
     .modelCode = "MZPRQMT93KVL",
     .openModeProfiles = true,
     .openModeOffer = OpenModeOffer::WhenPrinterSupports,
     .hasJobRecords = true,
     .powerTable = PowerTableKind::Av150,
     .waitsForPrintStop = false,
     .resinNameSuffix = "_ARVO150"},
    {.type = PRINTER_DURANO3400, .name = "Durano3400 vR", .virtualInSearch = true},
    {.type = PRINTER_ZERIN_ULTRAFINE,
     .name = "Zerin Ultrafine",
     .searchGroup = 0,
     .virtualListPosition = 2,
     .virtualInSearch = true,
     .liftHeightMm = 4.5f,
     .supportThresholdRow = 1,
     .takesNickName = true,
     .wifiSetup = true,
     .thumbnail = ":/printer/references/ic-thumbnail-zerin-ultrafine.png",
     .settingWord = "ZUF",
     .fileVersionKey = "ZUF_FileVersion",
     .modelCode = "MZPRQMT33KVL",
     .openModeProfiles = true,
     .hasJobRecords = true,
     .skipsUncheckedCartridge = true},
    // The images were laid out for the platform as single-precision
    // constants: the floats nearest to 115.2 and 64.8, not the decimals.
    {.type = PRINTER_ARVO120,
     .name = "Arvo120 vR",
     .family = PrinterFamily::Av120,
     .searchGroup = 1,
     .virtualListPosition = 2,
     .virtualInSearch = true,
     .platformWidthMm = double(115.2f),
     .platformDepthMm = double(64.8f),
     .printableWidthMm = 114,
     .printableDepthMm = 64,
     .buildHeightMm = 100,
     .imageWidthPx = 1920,
     .imageHeightPx = 1080,
     .liftHeightMm = 4.5f,
     .takesNickName = true,
     .discoveryPortUdp = 6014,
     .thumbnail = ":/printer/references/ic-thumbnail-arvo-120-v-r.png",
     .settingWord = "ARVO120VR",
     .fileVersionKey = "ZARVO120VR_FileVersion",
     .modelCode = "MZPRQMTC3KVL",
     .openModeProfiles = true,
     .openModeOffer = OpenModeOffer::Never,
     .hasJobRecords = true,
     .powerTable = PowerTableKind::Av120,
     .waitsForPrintStop = false,
     .resinNameSuffix = "_ARVO120"},
    {.type = PRINTER_BRISA100,
     .name = "Brisa100 vR",
     .searchGroup = 1,
     .virtualListPosition = 4,
     .virtualInSearch = true,
     .liftHeightMm = 4.5f,
     .supportThresholdRow = 1,
     .takesNickName = true,
     .wifiSetup = true,
     .settingWord = "BRISA100VR",
     .fileVersionKey = "ZUF_FileVersion",
     .modelCode = "MZPRQMT53KVL",
     .openModeProfiles = true,
     .openModeOffer = OpenModeOffer::WhenPrinterSupports,
     .hasJobRecords = true,
     .powerTable = PowerTableKind::Brisa100,
     .resinNameSuffix = "_BRISA",
     .sharedResinSuffix = "_ARVO"},
    {.type = PRINTER_VEMMO_TARSA_XS, .name = "VEMMO TARSA XS", .virtualInSearch = true},
    {.type = PRINTER_ARVO100,
     .name = "Arvo100 vR",
     .searchGroup = 1,
     .virtualListPosition = 1,
     .virtualInSearch = true,
     .liftHeightMm = 4.5f,
     .supportThresholdRow = 1,
     .takesNickName = true,
     .wifiSetup = true,
     .thumbnail = ":/printer/references/ic-thumbnail-arvo-100-v-r.png",
     .settingWord = "ARVO100VR",
     .fileVersionKey = "ZUF_FileVersion",
     .modelCode = "MZPRQMT73KVL",
     .openModeProfiles = true,
     .openModeOffer = OpenModeOffer::WhenPrinterSupports,
     .hasJobRecords = true,
     .powerTable = PowerTableKind::Av100,
     .resinNameSuffix = "_ARVO",
     .sharedResinSuffix = "_BRISA"},
    // The engineering versions have no rules of their own.
    {.type = PRINTER_ZERIN_ULTRAFINE_ENGVER,
     .name = "Zerin Ultrafine EngVer",
     .virtualInSearch = true},
    {.type = PRINTER_ZERIN_1_0A_ENGVER, .name = "Zerin 1.0A EngVer", .virtualInSearch = true},
    {.type = PRINTER_ARVO150_ENGVER, .name = "Arvo150 vR EngVer", .virtualInSearch = true},
}};

// The fields keep their member defaults, so an unknown type gets a 64 x 40 mm platform and 1280 x
// 800 images. It is a static object because PrinterModelOf returns a reference to it.
constexpr PrinterModel kNoPrinter{};

// Strict comparison rejects a repeated type as well as a misplaced one. The second loop finds rows
// that name no type: if kModels is declared larger than its list of rows, the remaining elements
// are filled with defaults, and their type is PRINTER_NONE.
constexpr bool InTypeOrder() {
    for (std::size_t i = 1; i < kModels.size(); ++i)
        if (kModels[i].type <= kModels[i - 1].type) return false;
    for (const PrinterModel& model : kModels)
        if (model.type == PRINTER_NONE) return false;
    return true;
}
static_assert(InTypeOrder(), "one row a model, in PrinterType order, none for no printer");

}  // namespace

// The span views the static table without copying it and stays valid for the whole program run.
std::span<const PrinterModel> PrinterModels() {
    return kModels;
}

// Compares types instead of indexing by them, so gaps in the PrinterType values do no harm and a
// negative or too large number simply matches no row. The reference stays valid, as both possible
// targets are static.
const PrinterModel& PrinterModelOf(int printerType) {
    for (const PrinterModel& model : kModels)
        if (model.type == printerType) return model;
    return kNoPrinter;
}

std::vector<PrinterType> VirtualPrinterList(int group) {
    std::vector<const PrinterModel*> listed;
    // A position of 0 keeps a model out even if its group matches: the Zerin 1.0 is in group 0 but
    // is not listed.
    for (const PrinterModel& model : kModels)
        if (model.searchGroup == group && model.virtualListPosition > 0) listed.push_back(&model);
    // For group 1 the table yields positions 3, 2, 4, 1, sorted into Arvo100, Arvo120, Arvo150,
    // Brisa100. Positions must differ within a group, since std::sort leaves the order of equal
    // ones open.
    std::sort(listed.begin(), listed.end(), [](const PrinterModel* a, const PrinterModel* b) {
        return a->virtualListPosition < b->virtualListPosition;
    });
    std::vector<PrinterType> types;
    for (const PrinterModel* model : listed) types.push_back(model->type);
    return types;
}

// An engineering version is Standard, not of the family of the model it is named after, because
// its row sets no family.
PrinterFamily FamilyOf(int printerType) {
    return PrinterModelOf(printerType).family;
}

// The Zerin 1.0 is no laser model here, though its images have the same size as the Zerin 1.0A's.
// A new laser family also needs its cases in ImageLineMultiplier and LowResolutionLayerLimit,
// which otherwise give it 1 and 0.
bool IsLaserFamily(PrinterFamily family) {
    return family == PrinterFamily::Z10A || family == PrinterFamily::Av150;
}

int ImageLineMultiplier(const PrinterModel& model, int quality) {
    // The Arvo150 vR doubles its lines at every quality: 3552 become 7104.
    if (model.family == PrinterFamily::Av150) return 2;
    // The Zerin 1.0A has 3024 lines at quality 0 and 6048 at 1 or 2; any other value counts as
    // standard.
    if (model.family == PrinterFamily::Z10A && (quality == 1 || quality == 2)) return 2;
    return 1;
}

// A limit of 0 switches the rule off, as no layer count lies below it. With 50, a count of 49 is
// below the limit and 50 is not.
int LowResolutionLayerLimit(PrinterFamily family) {
    if (family == PrinterFamily::Av150) return 50;
    if (family == PrinterFamily::Z10A) return 100;
    return 0;
}
