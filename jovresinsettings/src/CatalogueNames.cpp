/*
 * Builds the four vocabularies that turn catalogue names into indices and back. Each function
 * creates its table on the first call and returns the same object afterwards; the language makes
 * that first initialisation safe across threads, so callers need no start-up order. A name's place
 * in its list is its index and has to agree with the enums in CatalogueIds.h. Inserting or moving
 * a name would shift the ones behind it: "E1" stands at place 11, which is Code::E1.
 */
#include "CatalogueNames.h"

namespace JovResin {

// The tables are never destroyed: an export may still run while the process
// exits (a worker thread, another library's exit code), after function-local
// statics are gone.

const NameTable& MaterialCodeNames() {
    static const NameTable& table = *new NameTable(
        {"A1", "A2",    "B1",      "B2",  "C1",   "D1",     "D2",      "D3",   "D4",
         "D5", "D6",    "E1",      "E2",  "E3",   "F1",     "F2",      "G1",   "G2",
         "G3", "K1",    "K2",      "K3",  "M1",   "M2",     "M3",      "P1",   "P2",
         "P3", "MODEL", "SUGICAL", "CAD", "TRAY", "SPLINT", "SPLINTE", "TEMP", "TEMPA2"});
    return table;
}

const NameTable& ResinKeyNames() {
    // Name(25) gives "UNKOWN", but Find("UNKOWN") gives nullopt, so text input can't select that
    // entry.
    static const NameTable& table = *new NameTable(
        {"L_CLEAR",        "L_CLEAR_D5", "L_GREY",     "L_MAGENTA",     "L_BLUE",
         "L_WHITE",        "L_FLEX",     "L_CASTABLE", "L_CASTABLE_F2", "L_PURPLE",
         "L_PROFESSIONAL", "L_RIGID",    "L_TOUGH",    "L_BIOMEDICAL",  "L_HIGH_TEMP",
         "L_TARSASMILE",   "L_TARSAWAX", "L_BLACK",    "L_BLACK_M2",    "L_CLEAR_D6",
         "L_GREY_28",      "L_ORANGE",   "L_BROWN",    "L_ORANGE_K2",   "L_AQUA_GREEN"},
        {"UNKOWN"});
    return table;
}

const NameTable& QualityNames() {
    static const NameTable& table =
        *new NameTable({"QUALITY_STANDARD", "QUALITY_FINE", "QUALITY_ULTRAFINE"}, {"UNKNOWN"});
    return table;
}

const NameTable& PrinterModelNames() {
    static const NameTable& table =
        *new NameTable({"Zerin 1.0", "Zerin 1.0A", "Arvo150 vR", "Durano3400 vR", "Zerin Ultrafine",
                        "Arvo120 vR", "Brisa100 vR", "VEMMO TARSA XS", "Arvo100 vR",
                        "Zerin Ultrafine EngVer", "Zerin 1.0A EngVer", "Arvo150 vR EngVer"});
    return table;
}

}  // namespace JovResin
