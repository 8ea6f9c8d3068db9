/*
 * Holds the printer settings in one typed table and updates the connected and the valid printer
 * together where one follows from the other. Get and Set pass 8-bit text through to the table,
 * except that setting the connected name also derives its type and may update the valid printer,
 * and setting the valid type refreshes the valid name. Whether a model counts as valid depends on
 * the supported printer group read from the context, whose system flags record the outcome.
 */
#include "PrinterSettingsGroup.h"

#include "ConfigContext.h"
#include "PrinterModels.h"
#include "Text.h"

namespace JovConfig {
namespace {
using T = SettingsTable;
}

// Both printer types start at 14, the value of kUnknownPrinterType, which ConnectPrinterName tests
// to see whether a valid printer is known. The context is kept by reference and must outlive the
// group.
PrinterSettingsGroup::PrinterSettingsGroup(ConfigContext& context)
    : table_({
          T::Text(u"OriginalPrinterName", u""),
          T::Int(u"ConnectedPrinterType", 14),
          T::Text(u"ConnectedPrinterName", u"NA"),
          T::Int(u"ValidPrinterType", 14),
          T::Text(u"ValidPrinterName", u"NA"),
          T::Int(u"CurrentPrinterStatus", 0),
          T::Text(u"PrinterEngineFW", u"NA"),
          T::Text(u"PrinterPanelFW", u"NA"),
          T::Text(u"ServerEngineFW", u"NA"),
          T::Text(u"ServerEngineFWDescription", u"NA"),
          T::Text(u"ServerPanelFW", u"NA"),
          T::Int(u"PrinterStatusFromFW", 0),
          T::Real(u"PrinterScaleX", 0),
          T::Real(u"PrinterScaleY", 0),
          T::Real(u"BCPScaleX", 0),
          T::Real(u"BCPScaleY", 0),
          T::Text(u"Xscale", u""),
          T::Text(u"Yscale", u""),
          T::Text(u"KPower", u""),
          T::Text(u"BrimWidth", u""),
          T::Text(u"LaserPwr1st", u""),
          T::Text(u"LaserPwr", u""),
          T::Text(u"LaserInfillPwr", u""),
          T::Text(u"LaserOffDelay", u""),
          T::Text(u"LayerWait", u""),
          T::Text(u"TankWait1st", u""),
          T::Text(u"TankWait", u""),
          T::Text(u"TankWait2", u""),
          T::Unsigned(u"HeaderSizeOfZ10A", 512),
          T::Int(u"Z10ASubstrOffset", 1),
          T::Int(u"Z10NoNullOffset", 1),
          T::Int(u"Z10SubstrOffset", 2),
          T::Unsigned(u"LowResolHeight", 10),
          T::Text(u"UnkwnErrCode", u"-1"),
          T::Int(u"StlDisplayMethod", 0),
          T::Int(u"NormalStl", 0),
          T::Int(u"Z10ASliceSTL", 1),
          T::Int(u"ZUFSliceSTL", 2),
          T::Int(u"ZDURANO3400VRSliceSTL", 3),
          T::Int(u"ZARVO120VRSliceSTL", 4),
          T::Int(u"ZARVO150VRSliceSTL", 5),
          T::Real(u"ResinCost", 0),
          T::Bool(u"isInOverlapArea", false),
      }),
      context_(context) {}

std::string PrinterSettingsGroup::ValidPrinterName() const {
    return text::Narrow(table_.TextValue(u"ValidPrinterName"));
}

std::optional<std::string> PrinterSettingsGroup::Get(std::string_view key) const {
    auto value = table_.Read(text::Widen(key));
    if (!value) return std::nullopt;
    return text::Narrow(*value);
}

int PrinterSettingsGroup::Set(std::string_view key, std::string_view value) {
    if (key == "ConnectedPrinterName") {
        ConnectPrinterName(value);
        return 0;
    }
    const std::u16string wideKey = text::Widen(key);
    // The write comes first because it parses the number; the valid name below is then derived
    // from the stored type. A failed write leaves that name alone.
    if (table_.Write(wideKey, text::Widen(value)) != SettingsTable::SetResult::Stored) return -1;
    if (key == "ValidPrinterType") {
        table_.SetTextValue(u"ValidPrinterName",
                            text::Widen(PrinterModels::ToPrinterName(ValidPrinterType())));
    }
    return 0;
}

// Example for group 1: the upper-case spelling of type 2 is stored as the connected name, type 2
// is in the RDV list, and the valid name becomes the display spelling. A later name of type 0
// changes only the connected fields; the valid printer stays at 2.
void PrinterSettingsGroup::ConnectPrinterName(std::string_view name) {
    table_.SetTextValue(u"ConnectedPrinterName", text::Widen(name));
    const int type = PrinterModels::ToPrinterType(name);
    table_.SetIntValue(u"ConnectedPrinterType", type);
    if (PrinterModels::IsSupported(context_.SupportedPrinterGroup(), type)) {
        context_.SystemFlags().SetStored("IsModelSupported", 1);
        table_.SetIntValue(u"ValidPrinterType", type);
        table_.SetTextValue(u"ValidPrinterName", text::Widen(PrinterModels::ToPrinterName(type)));
    } else if (ValidPrinterType() == kUnknownPrinterType) {
        // Only a process that never had a valid printer loses the flag.
        context_.SystemFlags().SetStored("IsModelSupported", 0);
        table_.SetTextValue(u"ValidPrinterName", u"NA");
    }
}

}  // namespace JovConfig
