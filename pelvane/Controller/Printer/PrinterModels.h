#pragma once
// The program's one table of printer models: every decision the program
// makes by printer type reads its row here. The libraries keep their own
// tables (model names, resins, power rows, the configuration store).
#include <span>
#include <vector>

#include "Controller/Printer/PrinterType.h"

/// The line a model belongs to. It chooses the code written for a line: the
/// job writer, the open-mode profile record, the printer-settings page, the
/// job-record reader and the rules of resin tanks and laser images. Models
/// without a line of their own are Standard.
enum class PrinterFamily {
    Standard,  ///< projector printers of the Zerin Ultrafine's records
    Z10,       ///< the Zerin 1.0: Standard but for its open-mode page and resin pages
    Z10A,      ///< laser printers of the Zerin 1.0A's records
    Av150,     ///< laser printers of the Arvo150 vR's records, wider images
    Av120,     ///< projector printers with a resin tank and a calibration file
};

/// The power table a print job of the model reads its exposure rows from.
enum class PowerTableKind { Zuf, Z10A, Av150, Av120, Brisa100, Av100 };

/// Whether the start wizard offers the open-mode ("professional") resin.
enum class OpenModeOffer {
    Always,               ///< always listed
    WhenPrinterSupports,  ///< only with a real printer that reports open mode
    Never,                ///< never listed
};

/// What the program knows of one printer model. Lengths are millimetres,
/// image sizes pixels; texts are constants, empty where the model has none.
/// The defaults are those of no printer: a row names only what differs.
struct PrinterModel {
    PrinterType type = PRINTER_NONE;
    const char* name = "";  ///< display name, as the configuration library lists it
    PrinterFamily family = PrinterFamily::Standard;
    int searchGroup = 2;           ///< printer group whose search keeps it (0, 1; 2 none)
    int virtualListPosition = 0;   ///< 1-based place in its group's virtual-printer list; 0 none
    bool virtualInSearch = false;  ///< listed by the search for virtual printers
    // The layer images cover the platform; the scene and the placing use the
    // printable area, centred on it.
    double platformWidthMm = 64;
    double platformDepthMm = 40;
    double printableWidthMm = 64;
    double printableDepthMm = 40;
    double buildHeightMm = 120;
    int imageWidthPx = 1280;
    int imageHeightPx = 800;      ///< at line multiplier 1
    float liftHeightMm = 6.0f;    ///< default lift of a model above the platform for supports
    float baseZScale = 0.6f;      ///< the support library's base Z scale
    int supportThresholdRow = 2;  ///< row of the automatic supports' area thresholds (0..2)
    bool takesNickName = false;   ///< the printer keeps a nickname the program sends it
    bool wifiSetup = false;       ///< the connection dialog offers the name and Wi-Fi setup
    int discoveryPortUdp = 6013;  ///< UDP port of the printer's discovery answers
    const char* thumbnail = ":/printer/references/ic-thumbnail-brisa-100-v-r.png";
    const char* settingWord = "";     ///< word that starts its per-printer setting names
    const char* fileVersionKey = "";  ///< system flag with its print-job file version
    /// Names the model in its open-mode profiles and, with "00001", in the
    /// machine id of its print jobs.
    const char* modelCode = "";
    bool openModeProfiles = false;  ///< open-mode profiles of its own format (else read-only)
    OpenModeOffer openModeOffer = OpenModeOffer::Always;
    bool hasJobRecords = false;  ///< the printer keeps job records the program reads
    PowerTableKind powerTable = PowerTableKind::Zuf;
    bool waitsForPrintStop =
        true;  ///< a cancelled print waits until the printer reports it stopped
    bool skipsUncheckedCartridge = false;  ///< unchecked resin skips the cartridge check
    const char* resinNameSuffix = "";      ///< appended to its resin text keys
    /// Set where two lines share resins: a resin's second entry in one list
    /// takes this suffix instead.
    const char* sharedResinSuffix = "";
};

/// Every model, in PrinterType order.
std::span<const PrinterModel> PrinterModels();

/// The row of printerType; for PRINTER_NONE and any value that names no
/// model, the row of no printer, whose type is PRINTER_NONE (the values the program uses when it
/// knows of none: the smallest area, Standard family, no features).
const PrinterModel& PrinterModelOf(int printerType);

/// The models of a printer group (0 or 1) that the connection dialog offers
/// as virtual printers, in their list order.
std::vector<PrinterType> VirtualPrinterList(int group);

/// The family of printerType's row.
PrinterFamily FamilyOf(int printerType);

/// Laser models draw their layers without rotation and with their own pixel
/// convertor, and slice thin layers at low resolution.
bool IsLaserFamily(PrinterFamily family);

/// Layer images are written at this multiple of imageHeightPx for a quality
/// (0 standard, 1 fine, 2 ultrafine).
int ImageLineMultiplier(const PrinterModel& model, int quality);

/// The layer count below which low-resolution layers are sliced at their
/// own height; 0 for models that do not slice at low resolution.
int LowResolutionLayerLimit(PrinterFamily family);
