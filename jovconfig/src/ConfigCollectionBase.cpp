/*
 * Builds the configuration collection for a printer type and brings the stored settings into a
 * usable state for it. The factory picks a class, whose job-file type then drives the set-up:
 * folders first, then defaults exchanged between the registry and the in-memory groups of
 * ConfigContext. The finished object goes into a list that is never emptied, so callers hold plain
 * pointers and free nothing. The set-up methods lock the recursive export mutex, so they can nest
 * and be called from an export that already holds it.
 */
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <vector>

#include "ConfigCollections.h"
#include "ConfigContext.h"
#include "PrinterModels.h"
#include "RegistryAccess.h"
#include "Text.h"
#include "platform/WideChar.h"

namespace JovConfig {
namespace {

// Indexed by job-file type, so the order is fixed and the range check in JobFileTypeNameOf must
// match the length.
constexpr const char* kJobFileTypeNames[] = {"Z10_vxn",   "Z10A_vxn", "ZUF_vxn",
                                             "ZUF20_vxn", "ZR20_vxn", "ZRS_vxn"};

// Every model's scale values get a default, whichever model is current.
constexpr const char16_t* kScaleValueNames[] = {
    u"printerScaleX",
    u"printerScaleY",
    u"Z10AprinterScaleX",
    u"Z10AprinterScaleY",
    u"ZUFprinterScaleX",
    u"ZUFprinterScaleY",
    u"ARVO120VRprinterScaleX",
    u"ARVO120VRprinterScaleY",
    u"BRISA100VRprinterScaleX",
    u"BRISA100VRprinterScaleY",
    u"MIVO100VRprinterScaleX",
    u"MIVO100VRprinterScaleY",
    u"DURANO3400VRprinterScaleX",
    u"DURANO3400VRprinterScaleY",
    u"ARVO100VRprinterScaleX",
    u"ARVO100VRprinterScaleY",
    u"ARVO150VRprinterScaleX",
    u"ARVO150VRprinterScaleY",
};

bool IsExistingDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One level only: the data folder itself must exist.
void EnsureFolder(const std::u16string& folder) {
    const std::string path = jov::Utf16ToUtf8(folder);
    // Open to the owner only. The result is ignored, so a missing parent or a plain file of that
    // name leaves the folder missing without an error.
    if (!IsExistingDirectory(path) && !path.empty()) mkdir(path.c_str(), 0700);
}

// Collections are handed out as raw pointers and must stay valid while the
// process runs, also after the holder replaced them and after main returned
// (the list is never destroyed).
std::vector<std::unique_ptr<ConfigCollectionBase>>& KeptCollections() {
    // Holding pointers keeps each collection at its address when the vector grows.
    static auto* kept = new std::vector<std::unique_ptr<ConfigCollectionBase>>;
    return *kept;
}

}  // namespace

ConfigCollectionBase::~ConfigCollectionBase() = default;

const char* ConfigCollectionBase::JobFileTypeNameOf(int type) {
    if (type < 0 || type > 5) return "Unkwown File vxn Type";
    return kJobFileTypeNames[type];
}

void ConfigCollectionBase::InitJobFolders() {
    std::lock_guard<std::recursive_mutex> lock(ExportMutex());
    // The type comes from the derived class through a pure virtual call, so this cannot move into
    // the base constructor.
    jobFileType_ = GetJobFileType();
    jobFileTypeName_ = JobFileTypeNameOf(jobFileType_);
    SystemSettingsGroup& settings = ConfigContext::Instance().SystemSettings();
    EnsureFolder(settings.TextValue(u"TempFileFolder"));
    EnsureFolder(settings.TextValue(u"ProfileFolder"));
    InitModelDefaults();
}

// InitJobFolders must have set the type name first, otherwise "FileType" is stored as the empty
// text.
void ConfigCollectionBase::InitModelDefaults() {
    std::lock_guard<std::recursive_mutex> lock(ExportMutex());
    ConfigContext& context = ConfigContext::Instance();
    RegistryAccess& registry = context.Registry();
    context.SystemSettings().Set(u"SN", registry.GetSettingsValue(u"DefaultSN", u""));
    for (const char16_t* name : kScaleValueNames) {
        std::u16string value = registry.GetSettingsValue(name, u"");
        // Only a missing, empty or exact "0" value is replaced; a user's "0.98" stays, and so does
        // "0.0".
        if (value.empty() || value == u"0") registry.SetSettingsValue(name, u"1.0");
    }
    PrinterSettingsGroup& printer = context.PrinterSettings();
    // With no valid printer the "DefaultModel" already stored is kept.
    if (printer.ValidPrinterName() != "NA") {
        registry.SetSettingsValue(
            u"DefaultModel", text::Widen(PrinterModels::ToPrinterName(printer.ValidPrinterType())));
    }
    registry.SetSettingsValue(u"FileType", text::Widen(jobFileTypeName_));
    NarrowSettingsGroup& wifi = context.WifiSettings();
    wifi.Set("IP", text::Narrow(registry.GetSettingsValue(u"DefaultIP", u"")));
    wifi.Set("Port", text::Narrow(registry.GetSettingsValue(u"DefaultPort", u"")));
}

// Takes a printer type, not a job-file type: printer type 1 makes a collection of job-file type 2,
// and 2 makes one of type 4.
ConfigCollectionBase* CreateConfigCollection(int printerType) {
    std::unique_ptr<ConfigCollectionBase> collection;
    switch (printerType) {
        case 0:
            collection = std::make_unique<ConfigCollectionZ10>();
            break;
        case 1:
            collection = std::make_unique<ConfigCollectionZ10A>();
            break;
        case 2:
            collection = std::make_unique<ConfigCollectionArvo150vR>();
            break;
        case 3:
            collection = std::make_unique<ConfigCollectionDurano3400vR>();
            break;
        case 4:
            collection = std::make_unique<ConfigCollectionZUF>();
            break;
        case 5:
            collection = std::make_unique<ConfigCollectionArvo120vR>();
            break;
        case 6:
            collection = std::make_unique<ConfigCollectionZBRISA100VR>();
            break;
        case 8:
            collection = std::make_unique<ConfigCollectionZARVO100VR>();
            break;
        default:
            return nullptr;
    }
    // Runs before the collection joins the list, so if it throws, the unique_ptr frees the object
    // and nothing half set up is kept.
    collection->InitJobFolders();
    KeptCollections().push_back(std::move(collection));
    return KeptCollections().back().get();
}

}  // namespace JovConfig
