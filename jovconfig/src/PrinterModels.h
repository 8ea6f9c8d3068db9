#pragma once
// Printer model names, types and status classes: constant tables, no state.
#include <span>
#include <string>
#include <string_view>

namespace JovConfig {

/// PrinterType value for "no printer type" / an unknown name.
inline constexpr int kUnknownPrinterType = 14;

class PrinterModels {
  public:
    /// The twelve display names, indexed by PrinterType (0 to 11).
    static std::string_view ListName(int printerType);
    /// Exact, case-sensitive lookup over the accepted texts; 14 when unknown.
    static int ToPrinterType(std::string_view modelName);
    /// The display name of types 0-6 and 8; empty for every other value.
    static std::string_view ToPrinterName(int printerType);
    /// Status number text (read as atoi) to its status class; 98 when unknown.
    static int ToPrinterStatus(std::string_view statusNumber);

    /// Printer types of the SLA list (0, 1, 4) and the RDV list (6, 8, 5, 2).
    static std::span<const int> SlaPrinters();
    static std::span<const int> RdvPrinters();
    /// The list of a supported printer group: SLA for 0, RDV for 1, else empty.
    static std::span<const int> SupportedPrinters(int group);
    static bool IsSupported(int group, int printerType);
};

}  // namespace JovConfig
