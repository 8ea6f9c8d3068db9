/*
 * Turns a printer index into a table object that already holds its rows. A switch picks the
 * concrete class, MakeBuilt constructs and fills it, and the caller becomes sole owner through a
 * base-class pointer. Some indices share a class, yet each call builds a separate object.
 */
#include "CatalogueIds.h"
#include "PowerTables.h"

namespace JovResin {
namespace {

template <typename Table>
std::unique_ptr<PowerTableBase> MakeBuilt() {
    // A throw from Build frees the half-built table through the unique_ptr.
    auto table = std::make_unique<Table>();
    table->Build();
    return table;
}

}  // namespace

std::unique_ptr<PowerTableBase> CreatePowerTable(int printerIndex) {
    switch (printerIndex) {
        // Null is a regular result here, so callers must test the pointer before use.
        case Printer::Zerin10:
            return nullptr;
        case Printer::Zerin10A:
        case Printer::Zerin10AEngVer:
            return MakeBuilt<PowerTableLSU>();
        case Printer::Arvo150vR:
        case Printer::Arvo150vREngVer:
            return MakeBuilt<PowerTableArvo150vR>();
        case Printer::Durano3400vR:
            return MakeBuilt<PowerTableDurano3400vR>();
        case Printer::ZerinUltrafine:
        case Printer::VemmoTarsaXS:
            return MakeBuilt<PowerTableZUF>();
        case Printer::Arvo120vR:
            return MakeBuilt<PowerTableArvo120vR>();
        case Printer::Brisa100vR:
            return MakeBuilt<PowerTableBrisa>();
        case Printer::Arvo100vR:
            return MakeBuilt<PowerTableArvo>();
        case Printer::ZerinUltrafineEngVer:
            return MakeBuilt<PowerTableZUFEngVer>();
        default:
            // This throws a const char*, which a handler for std::exception does not catch.
            throw "PrintrType is not implemented.";
    }
}

}  // namespace JovResin
