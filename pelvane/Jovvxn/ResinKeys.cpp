#include "Jovvxn/ResinKeys.h"

#include <array>

namespace {

constexpr std::array<const char*, 26> kResinKeys = {
    "L_CLEAR",        "L_CLEAR_D5", "L_GREY",     "L_MAGENTA",     "L_BLUE",
    "L_WHITE",        "L_FLEX",     "L_CASTABLE", "L_CASTABLE_F2", "L_PURPLE",
    "L_PROFESSIONAL", "L_RIGID",    "L_TOUGH",    "L_BIOMEDICAL",  "L_HIGH_TEMP",
    "L_TARSASMILE",   "L_TARSAWAX", "L_BLACK",    "L_BLACK_M2",    "L_CLEAR_D6",
    "L_GREY_28",      "L_ORANGE",   "L_BROWN",    "L_ORANGE_K2",   "L_AQUA_GREEN",
    "L_LAST"};

}  // namespace

QString ResinKeyToString(int resin) {
    if (resin < 0 || resin >= int(kResinKeys.size())) return QStringLiteral("Unknow");
    return QString::fromLatin1(kResinKeys[std::size_t(resin)]);
}
