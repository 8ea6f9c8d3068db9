/*
 * Owns the one power table that matches the printer and stands between its faults and the code
 * that builds a job. LoadTable() brings the row in from the resin settings library and possibly a
 * profile, and the per-layer getters then read records from it. Switches that belong to one kind
 * of table reach it by dynamic_cast and do nothing on the others. Call SetSmartPeeling() first,
 * since it may replace the table, then LoadTable(), then the getters. Faults caught in Guarded()
 * end in Fail(), whose flag stays set for the controller's lifetime.
 */
#include "Jovvxn/PowerTableController.h"

#include <QDebug>

#include <exception>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/OpenModeProfileParser.h"
#include "Controller/Printer/PrinterModels.h"
#include "Jovvxn/PowerTableAV100.h"
#include "Jovvxn/PowerTableAV120.h"
#include "Jovvxn/PowerTableAV150.h"
#include "Jovvxn/PowerTableBrisa100.h"
#include "Jovvxn/PowerTableSmartPeeling.h"
#include "Jovvxn/PowerTableZ10A.h"
#include "Jovvxn/PowerTableZUF.h"

// layers_ points at the parser's list instead of copying it, so that list must outlive the
// controller and its table.
PowerTableController::PowerTableController(int printerType, const SvgFileParser* parser,
                                           ErrorCallback callback)
    : printerType_(printerType),
      layers_(parser != nullptr ? &parser->GetLayers() : nullptr),
      errorCallback_(std::move(callback)) {
    try {
        JovResinSettingsWrapper::Instance().Set_printertype(
            JovConfigWrapper::Instance().toPrinterName(printerType));
    } catch (const char* error) {
        // The first load fails again when the row is fetched and ends the job.
        qWarning() << error;
    }
    // Created in the body, not in the initializer list: CreatePowerTable() reads smartPeeling_,
    // which is declared after table_ and would not be initialised yet.
    table_ = CreatePowerTable(printerType);
}

PowerTableController::~PowerTableController() = default;

std::unique_ptr<PowerTableBase> PowerTableController::CreatePowerTable(int printerType) const {
    switch (PrinterModelOf(printerType).powerTable) {
        case PowerTableKind::Z10A:
            return std::make_unique<PowerTableZ10A>();
        case PowerTableKind::Av150:
            return std::make_unique<PowerTableAV150>();
        case PowerTableKind::Av120:
            // The flag matters for this kind only; on other printers it may be set without
            // changing which table is built.
            if (smartPeeling_) return std::make_unique<PowerTableSmartPeeling>(layers_);
            return std::make_unique<PowerTableAV120>();
        case PowerTableKind::Brisa100:
            return std::make_unique<PowerTableBrisa100>();
        case PowerTableKind::Av100:
            return std::make_unique<PowerTableAV100>();
        case PowerTableKind::Zuf:
            break;
    }
    return std::make_unique<PowerTableZUF>();
}

// Logs each fault but calls back for the first one only. failed_ is set before the callback runs,
// so a callback that asks HasFailed() already gets true.
void PowerTableController::Fail(const char* what) {
    qCritical() << "Power table:" << what;
    const bool first = !failed_;
    failed_ = true;
    if (first && errorCallback_) errorCallback_(kErrorTable);
}

// Runs f and turns a thrown std::exception or C string into a job error plus the fallback value.
// Callers cannot tell a fallback 0 from a real 0 by the value, only by HasFailed().
template <class T, class F>
T PowerTableController::Guarded(F&& f, T fallback) {
    try {
        return f();
    } catch (const std::exception& error) {
        Fail(error.what());
    } catch (const char* error) {
        Fail(error);
    }
    return fallback;
}

bool PowerTableController::LoadTable(const ResinData& settings) {
    layerHeight_ = settings.layerHeight;
    profilePath_ = settings.profilePath;
    const bool loaded = Guarded<bool>(
        [&] {
            JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
            // The material type comes first because both lookups after it are keyed by it;
            // LoadTable() also needs it later to decide about the profile.
            resin_ = resins.GetResinMaterialTypeAt(settings.resinIndex);
            const int materialCode = resins.GetResinTypeAt(resin_, settings.materialCodeIndex);
            quality_ = resins.GetPrintQualityAt(resin_, materialCode, settings.layerHeight,
                                                settings.qualityIndex);
            table_->LoadTable(settings);
            return true;
        },
        false);
    if (!loaded) return false;
    // Only logged at this point, because a profile may still supply the row; the check after the
    // profile step is the one that fails the job.
    if (table_->GetTable().isEmpty()) qCritical() << "Power table size is 0";
    bool result = true;
    if (resin_ == kProfessionalResin && !profilePath_.isEmpty()) {
        qInfo() << "Load profle.";
        // A profile that fails over a good row makes the result false and reports kErrorProfile,
        // yet HasFailed() stays false. If the row is empty as well, kErrorTable follows.
        result = UpdateTableFromProfile(profilePath_);
    }
    // A job cannot be built on an empty row: every layer's first column read
    // would fail.
    if (table_->GetTable().isEmpty()) {
        Fail("the power table row is empty.");
        return false;
    }
    return result;
}

// Works on local copies and stores them only after a successful parse, so a bad profile leaves the
// table as it was. Call it after the table's own load, which would overwrite the row again.
bool PowerTableController::UpdateTableFromProfile(const QString& profilePath) {
    QList<int> row = table_->GetTable();
    QList<int> extra;
    OpenModeProfileParser parser(printerType_);
    if (!parser.ProfileToTable(profilePath, row, extra)) {
        qWarning() << "Failed to parse profile.";
        if (errorCallback_) errorCallback_(kErrorProfile);
        return false;
    }
    table_->SetTable(row);
    // The laser table gets the same profile row for both resolutions, replacing the 0.1 mm row it
    // fetched, so a layer reads the same columns whichever row is selected.
    SetPowerTable01mm(row);
    SetPowerTableExtra(extra);
    return true;
}

void PowerTableController::SetPowerTable01mm(const QList<int>& row) {
    if (auto* laser = dynamic_cast<PowerTableZ10A*>(table_.get())) {
        qInfo() << "Set 100um table.";
        laser->SetLowResolutionTable(row);
    }
}

void PowerTableController::SetPowerTableExtra(const QList<int>& extra) {
    if (auto* laser = dynamic_cast<PowerTableZ10A*>(table_.get())) {
        qInfo() << "Set extra table.";
        laser->SetExtraTable(extra);
    }
}

// An unchanged value returns early to keep the loaded row. A change also loses the solid mode and
// 100 um count stored in the old table, and ends the life of references taken from Table() or
// Arvo120Table().
void PowerTableController::SetSmartPeeling(bool on) {
    if (on == smartPeeling_) return;
    smartPeeling_ = on;
    table_ = CreatePowerTable(printerType_);
}

void PowerTableController::SetSolidMode(bool on) {
    if (auto* laser = dynamic_cast<PowerTableZ10A*>(table_.get())) laser->SetSolidMode(on);
}

void PowerTableController::Set100umLayerCount(int count) {
    if (auto* laser = dynamic_cast<PowerTableZ10A*>(table_.get())) laser->Set100umLayerCount(count);
}

int PowerTableController::GetBaseLayerCount() {
    return Guarded<int>([&] { return table_->GetBaseLayerCount(); }, 0);
}

int PowerTableController::GetIntermediateLayerCount() {
    return Guarded<int>([&] { return table_->GetIntermediateLayerCount(); }, 0);
}

// Checks the size itself instead of using Guarded(), so a short row gives 0 without raising a job
// error.
int PowerTableController::GetTableValue1() const {
    const QList<int> row = table_->GetTable();
    return row.size() > 1 ? row.at(1) : 0;
}

PrintParameterDLP PowerTableController::GetPrintParameter(int layer, int level) {
    return Guarded<PrintParameterDLP>(
        [&] {
            // The level must be switched before the record is read, since the record is built from
            // the current row. With smart peeling this call does nothing and the layer's computed
            // level applies.
            table_->ReloadTable(level);
            const auto record = table_->GetParameter(layer);
            const auto* dlp = dynamic_cast<const PrintParameterDLP*>(record.get());
            // Thrown inside Guarded() on purpose: a record of another table type becomes a job
            // error and a zero record.
            if (dlp == nullptr) throw std::invalid_argument("not a projector table.");
            return *dlp;
        },
        PrintParameterDLP{});
}

PrintParameterZ10A PowerTableController::GetPrintParameterZ10A(int layer, bool lowResolution) {
    return Guarded<PrintParameterZ10A>(
        [&] {
            // The switch stays in the table after the call, so a later GetBaseLayerCount() counts
            // by the row selected here.
            if (auto* laser = dynamic_cast<PowerTableZ10A*>(table_.get()))
                laser->SetLowResolution(lowResolution);
            const auto record = table_->GetParameter(layer);
            const auto* z10a = dynamic_cast<const PrintParameterZ10A*>(record.get());
            if (z10a == nullptr) throw std::invalid_argument("not a Zerin 1.0A table.");
            return *z10a;
        },
        PrintParameterZ10A{});
}

// Same course as the Z10A getter: set the resolution, fetch, then check the record's type before
// copying it out.
PrintParameterAV150 PowerTableController::GetPrintParameterAV150(int layer, bool lowResolution) {
    return Guarded<PrintParameterAV150>(
        [&] {
            if (auto* av150 = dynamic_cast<PowerTableAV150*>(table_.get()))
                av150->SetLowResolution(lowResolution);
            const auto record = table_->GetParameter(layer);
            const auto* av150 = dynamic_cast<const PrintParameterAV150*>(record.get());
            if (av150 == nullptr) throw std::invalid_argument("not an Arvo150 table.");
            return *av150;
        },
        PrintParameterAV150{});
}

// The smart-peeling table wraps an Arvo120 table rather than deriving from it, so a plain cast
// would miss it. The pointer belongs to table_.
PowerTableAV120* PowerTableController::Arvo120Table() {
    if (smartPeeling_) {
        auto* smart = dynamic_cast<PowerTableSmartPeeling*>(table_.get());
        return smart != nullptr ? &smart->Inner() : nullptr;
    }
    return dynamic_cast<PowerTableAV120*>(table_.get());
}

double PowerTableController::GetDownDistance(int layer, double layerHeightMm) {
    return Guarded<double>(
        [&] {
            if (smartPeeling_) {
                // The inner table still holds the level row that the last GetPrintParameter() call
                // loaded, so fetch the record of the same layer first.
                if (auto* smart = dynamic_cast<PowerTableSmartPeeling*>(table_.get()))
                    return smart->Inner().GetDownDistance(layer, layerHeightMm);
            }
            // By the PowerTableZUF formula, travels of 60 and 20 with a 0.05 mm layer give 60 + 20
            // - 0.5 = 79.5 tenths of a millimetre.
            if (auto* dlp = dynamic_cast<PowerTableZUF*>(table_.get()))
                return dlp->GetDownDistance(layer, layerHeightMm);
            return 0.0;
        },
        0.0);
}

QSizeF PowerTableController::GetScale() {
    PowerTableAV120* arvo = Arvo120Table();
    // Other printers get the neutral 1 x 1 scale without an error; a fault in the Arvo120 table
    // gives the same size but marks the job failed.
    if (arvo == nullptr) return QSizeF(1, 1);
    return Guarded<QSizeF>([&] { return arvo->GetScale(); }, QSizeF(1, 1));
}

bool PowerTableController::GetSmoothMode() {
    PowerTableAV120* arvo = Arvo120Table();
    if (arvo == nullptr) return false;
    return Guarded<bool>([&] { return arvo->IsSmoothMode(); }, false);
}
