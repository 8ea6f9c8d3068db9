/*
 * Turns a model name into an identifier by an exact, case-sensitive table lookup; an unlisted name
 * gives an empty string.
 */
#include <string_view>

#include "JobRecord.h"

namespace jovfile {
namespace {

struct ModelCode {
    std::string_view name;
    char digit;
};

// Both spellings of the Vemmo model occur among the callers.
constexpr ModelCode kModelCodes[] = {
    {"Zerin 1.0", '1'},      {"Zerin 1.0A", '2'},     {"Zerin Ultrafine", '3'},
    {"VEMMO TARSA XS", '4'}, {"Vemmo Tarsa XS", '4'}, {"Brisa100 vR", '5'},
    {"Arvo100 vR", '7'},     {"Arvo150 vR", '9'},     {"Arvo120 vR", 'C'},
};

}  // namespace

std::string MachineIdForModel(const std::string& model) {
    for (const ModelCode& code : kModelCodes) {
        // The digit goes between two fixed parts: Zerin 1.0A gives MZPRQMT23KVL00001.
        if (code.name == model) return std::string("MZPRQMT") + code.digit + "3KVL00001";
    }
    return {};
}

}  // namespace jovfile
