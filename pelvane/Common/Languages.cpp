/*
 * Holds the language table as one static array and looks entries up by index, menu row or address;
 * the references and pointers it returns point into that array.
 */
#include "Common/Languages.h"

#include <iterator>

namespace {

constexpr LanguageInfo kLanguages[] = {
#include "languages/Languages.inc"
};

}  // namespace

int LanguageInfo::Count() {
    return static_cast<int>(std::size(kLanguages));
}

const LanguageInfo& LanguageInfo::At(int index) {
    return IsIndex(index) ? kLanguages[index] : kLanguages[0];
}

const LanguageInfo* LanguageInfo::AtMenuRow(int row) {
    for (const LanguageInfo& language : kLanguages)
        if (language.menuRow == row) return &language;
    return nullptr;
}

int LanguageInfo::IndexOf(const LanguageInfo& language) {
    // Subtracts addresses, so a copied entry gives no valid index.
    return static_cast<int>(&language - kLanguages);
}

QString LanguageInfo::HelpPath() const {
    return QLatin1Char('/') + QLatin1String(region) + QLatin1Char('/') + QLatin1String(helpPage);
}
