/*
 * Answers which resins, material codes, layer heights and qualities the settings library offers,
 * and turns its numbers into text keys and translated names. Set_printertype comes first: it tells
 * the library the printer and remembers the type in printerType_, which later picks the name
 * suffixes and the printer-specific resin texts. The list queries copy library arrays into Qt
 * lists, and the ...At methods run the same query again and pick one entry. Names are built in two
 * steps, number to key and then key to text through Translation, so the key methods can also serve
 * lookups in another language.
 */
#include "Common/JovResinSettingsWrapper.h"

#include <array>

#include "Common/JovConfigWrapper.h"
#include "Common/ShownNumbers.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterModels.h"
#include "jovresinsettings/JovResinSettings.h"

namespace {

// The position is the resin number ResinKeyOf receives, so the order matters: 0 is L_CLEAR, 10 is
// L_PROFESSIONAL. A resin inserted in the middle would rename every one after it. The keys carry
// no printer suffix; ResinNameKeys adds it.
constexpr std::array<const char*, 25> kResinKeys = {
    "L_CLEAR",        "L_CLEAR_D5", "L_GREY",     "L_MAGENTA",     "L_BLUE",
    "L_WHITE",        "L_FLEX",     "L_CASTABLE", "L_CASTABLE_F2", "L_PURPLE",
    "L_PROFESSIONAL", "L_RIGID",    "L_TOUGH",    "L_BIOMEDICAL",  "L_HIGH_TEMP",
    "L_TARSASMILE",   "L_TARSAWAX", "L_BLACK",    "L_BLACK_M2",    "L_CLEAR_D6",
    "L_GREY_28",      "L_ORANGE",   "L_BROWN",    "L_ORANGE_K2",   "L_AQUA_GREEN"};

// Cartridge resin types as the printer reports them, and their text keys.
struct ResinTextEntry {
    int type;
    const char* key;
};
// Several types may share one key, as 0 and 15 do. These are numbered differently from kResinKeys:
// type 2 is L_PROFESSIONAL here, while resin 2 is L_GREY there. A type without a row, such as 5 or
// 11, ends as an empty key.
constexpr ResinTextEntry kResinTexts[] = {{0, "L_CLEAR"},
                                          {15, "L_CLEAR"},
                                          {1, "L_GREY"},
                                          {22, "L_GREY"},
                                          {2, "L_PROFESSIONAL"},
                                          {3, "L_MAGENTA"},
                                          {4, "L_PURPLE"},
                                          {6, "L_BLUE"},
                                          {7, "L_WHITE"},
                                          {8, "L_CASTABLE"},
                                          {13, "L_CASTABLE"},
                                          {9, "L_BIOMEDICAL"},
                                          {23, "L_BIOMEDICAL"},
                                          {10, "L_CASTABLE_F2"},
                                          {12, "L_FLEX"},
                                          {14, "L_RIGID"},
                                          {21, "L_RIGID"},
                                          {17, "L_TOUGH"},
                                          {19, "L_PROFESSIONAL_Z10A"},
                                          {24, "L_HIGH_TEMP"},
                                          {25, "L_HIGH_TEMP_BRISA"},
                                          {26, "L_HIGH_TEMP_ARVO"},
                                          {27, "L_CLEAR_ARVO"},
                                          {28, "L_GREY_ARVO"},
                                          {29, "L_CASTABLE_BRISA"},
                                          {30, "L_RIGID_ARVO"},
                                          {31, "L_CASTABLE_F2_BRISA"},
                                          {33, "L_CLEAR_ARVO150"},
                                          {34, "L_GREY_ARVO150"},
                                          {35, "L_CLEAR_D5_ARVO150"},
                                          {36, "L_BLACK_ARVO120"},
                                          {37, "L_BLACK_ARVO120"},
                                          {38, "L_BLACK_M2_ARVO120"},
                                          {39, "L_BLACK_ARVO150"},
                                          {40, "L_WHITE_ARVO150"},
                                          {41, "L_CLEAR_D6_ARVO150"},
                                          {42, "L_FLEX_ARVO120"},
                                          {43, "L_ORANGE_K2_ARVO120"},
                                          {44, "L_HIGH_TEMP_ARVO150"},
                                          {46, "L_BLUE_ARVO120"}};

// Cartridge resin types whose resin depends on the printer: the Arvo120 vR's
// rows number its Grey 28, Orange, Brown and Aqua Green with the types that
// name Grey, Rigid and Castable F2 (and no resin) on the other printers.
struct PrinterResinTextEntry {
    int printerType;
    int type;
    const char* key;
};

// Searched before kResinTexts, so for printer type 5 these rows win: type 28 gives
// L_GREY_28_ARVO120 there and L_GREY_ARVO elsewhere. Type 32 has no general row and is therefore
// named for printer type 5 only.
constexpr PrinterResinTextEntry kPrinterResinTexts[] = {{5, 28, "L_GREY_28_ARVO120"},
                                                        {5, 30, "L_ORANGE_ARVO120"},
                                                        {5, 31, "L_BROWN_ARVO120"},
                                                        {5, 32, "L_AQUA_GREEN_ARVO120"}};

// Values already in the caller's list count as duplicates too, since the list isn't cleared first;
// the order of first appearance is kept. Doubles are compared exactly. A null array appends
// nothing, whatever the count says.
template <typename T>
void AppendDistinct(const T* values, int count, QList<T>& list) {
    for (int i = 0; values != nullptr && i < count; ++i) {
        if (!list.contains(values[i])) {
            list.append(values[i]);
        }
    }
}

// An index outside the list, negative ones included, gives -1, so the ...At callers need no range
// check of their own.
template <typename T>
T EntryAt(const QList<T>& list, int index) {
    return index >= 0 && index < list.size() ? list.at(index) : T(-1);
}

QString Translate(const QString& key) {
    return Translation::Instance()->GetText(key);
}

}  // namespace

// 25, one past the table, has a key of its own, L_LAST; negative numbers and those above 25 give
// "Unknow". The result is never empty.
QString ResinKeyOf(int resin) {
    if (resin >= 0 && resin < static_cast<int>(kResinKeys.size())) {
        return QString::fromLatin1(kResinKeys[resin]);
    }
    return resin == 25 ? QStringLiteral("L_LAST") : QStringLiteral("Unknow");
}

JovResinSettingsWrapper::JovResinSettingsWrapper()
    : LibraryBinding("jovresinsettings", "jovresinsettings.dll: Failed to load library.") {}

JovResinSettingsWrapper& JovResinSettingsWrapper::Instance() {
    // Allocated once and never deleted, so the binding isn't destroyed at program exit and stays
    // usable for code that runs late in shutdown.
    static JovResinSettingsWrapper* const binding = new JovResinSettingsWrapper();
    binding->EnsureLoaded();
    return *binding;
}

void JovResinSettingsWrapper::SetProfessional(bool professional) const {
    if (auto f = Resolve<decltype(&::SetProfessional)>("SetProfessional")) {
        f(professional);
    }
}

void JovResinSettingsWrapper::Set_printertype(const QString& printerModelName) {
    // Stored before the export is looked up, so the naming methods follow the new printer even
    // when the library lacks this call.
    printerType_ = JovConfigWrapper::Instance().toPrinterType(printerModelName);
    if (auto f = Resolve<decltype(&::Set_printertype)>("Set_printertype")) {
        f(printerModelName.toLocal8Bit().constData());
    }
}

void JovResinSettingsWrapper::Set_printertype(int printerType) {
    // Goes through the name so that both overloads end in the same code; printerType_ then holds
    // what toPrinterType makes of that name.
    Set_printertype(JovConfigWrapper::Instance().toPrinterName(printerType));
}

// Duplicates are kept on purpose here, unlike in GetResinTypes: positions must match the
// library's, and ResinNameKeys reads a repeated resin as the other printer line's. The return
// value is the library's count, not the size of the list, which may have held entries before.
int JovResinSettingsWrapper::GetResinMaterialTypes(QList<int>& resins) const {
    auto f = Resolve<decltype(&::GetResinMaterialTypes)>("GetResinMaterialTypes");
    if (f == nullptr) {
        return 0;
    }
    int count = 0;
    const int* values = f(&count);
    for (int i = 0; values != nullptr && i < count; ++i) {
        resins.append(values[i]);
    }
    return values != nullptr ? count : 0;
}

void JovResinSettingsWrapper::GetResinTypes(int resin, QList<int>& materialCodes) const {
    if (auto f = Resolve<decltype(&::GetResinTypes)>("GetResinTypes")) {
        int count = 0;
        const int* values = f(resin, &count);
        // Because repeats are dropped, a position in this list can differ from the position in the
        // library's own array.
        AppendDistinct(values, count, materialCodes);
    }
}

void JovResinSettingsWrapper::GetLayerHeightsAll(int resin, int materialCode,
                                                 QList<double>& heights) const {
    if (auto f = Resolve<decltype(&::GetLayerHeightsAll)>("GetLayerHeightsAll")) {
        int count = 0;
        const double* values = f(resin, materialCode, &count);
        AppendDistinct(values, count, heights);
    }
}

// Appends the qualities as they come, repeats included, so an index given to GetPrintQualityAt is
// the library's own position.
void JovResinSettingsWrapper::GetPrintQuality(int resin, int materialCode, double layerHeight,
                                              QList<int>& qualities) const {
    if (auto f = Resolve<decltype(&::GetPrintQuality)>("GetPrintQuality")) {
        int count = 0;
        const int* values = f(resin, materialCode, layerHeight, &count);
        for (int i = 0; values != nullptr && i < count; ++i) {
            qualities.append(values[i]);
        }
    }
}

// Hands back the library's own pointer without copying it, so the caller must not free it through
// this class. When the export is missing the result is null and count is left unwritten; check the
// pointer before reading count.
const int* JovResinSettingsWrapper::GetPowerTable_By_Idx(const QString& materialCodeName,
                                                         int resinPosition, double layerHeight,
                                                         int qualityPosition, int variant,
                                                         int* count) const {
    auto f = Resolve<decltype(&::GetPowerTable_By_Idx)>("GetPowerTable_By_Idx");
    if (f == nullptr) {
        return nullptr;
    }
    // The temporary UTF-8 text lives until the end of this statement, so its pointer is valid
    // during the call only.
    return f(materialCodeName.toUtf8().constData(), resinPosition, layerHeight, qualityPosition,
             variant, count);
}

bool JovResinSettingsWrapper::GetThreshold(const QString& materialCodeName, const QString& resinKey,
                                           double layerHeight, int qualityPosition,
                                           QList<int>& column1, QList<int>& column2,
                                           QList<int>& column3, QList<int>& column4) const {
    // Cleared before anything can fail, so a false result leaves four empty columns rather than
    // those of an earlier query.
    column1.clear();
    column2.clear();
    column3.clear();
    column4.clear();
    auto f = Resolve<decltype(&::GetThreshold)>("GetThreshold");
    if (f == nullptr) {
        return false;
    }
    const int *c1 = nullptr, *c2 = nullptr, *c3 = nullptr, *c4 = nullptr;
    int rows = 0;
    // Success needs a true answer and all four arrays; the loop below reads them in step, so one
    // null column rejects the whole table. The columns therefore come out equally long.
    if (!f(materialCodeName.toUtf8().constData(), resinKey.toUtf8().constData(), layerHeight,
           qualityPosition, &c1, &c2, &c3, &c4, &rows) ||
        c1 == nullptr || c2 == nullptr || c3 == nullptr || c4 == nullptr) {
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        column1.append(c1[row]);
        column2.append(c2[row]);
        column3.append(c3[row]);
        column4.append(c4[row]);
    }
    return true;
}

// Position in the library's list, repeats counted, which is the same position GetResinName takes.
int JovResinSettingsWrapper::GetResinMaterialTypeAt(int index) const {
    QList<int> resins;
    GetResinMaterialTypes(resins);
    return EntryAt(resins, index);
}

int JovResinSettingsWrapper::GetResinTypeAt(int resin, int index) const {
    QList<int> codes;
    GetResinTypes(resin, codes);
    return EntryAt(codes, index);
}

int JovResinSettingsWrapper::GetPrintQualityAt(int resin, int materialCode, double layerHeight,
                                               int index) const {
    QList<int> qualities;
    GetPrintQuality(resin, materialCode, layerHeight, qualities);
    return EntryAt(qualities, index);
}

// Gives one key per resin in the same order, so a position in the result is a position in the
// input. The suffixes come from the model of printerType_, so the printer must be set before.
QStringList JovResinSettingsWrapper::ResinNameKeys(const QList<int>& resins) const {
    const PrinterModel& model = PrinterModelOf(printerType_);
    const QString own = QString::fromLatin1(model.resinNameSuffix);
    const QString other = QString::fromLatin1(model.sharedResinSuffix);
    QStringList keys;
    for (int resin : resins) {
        QString key = ResinKeyOf(resin);
        // Tested before the shared suffix, so on a laser printer this resin gets its fixed key
        // with neither suffix added.
        if (IsLaserFamily(model.family) && key == QLatin1String("L_PROFESSIONAL")) {
            key = QStringLiteral("L_PROFESSIONAL_Z10A");
        } else if (!other.isEmpty()) {
            // Two printer lines share resins: the second occurrence of a
            // resin gets the other line's name.
            key = keys.contains(key + own) ? key + other : key + own;
        } else {
            key += own;
        }
        keys.append(key);
    }
    return keys;
}

QStringList JovResinSettingsWrapper::GetResinNames(const QList<int>& resins) const {
    QStringList names = ResinNameKeys(resins);
    for (QString& name : names) {
        name = Translate(name);
    }
    return names;
}

// The names are built for the whole list even though one is wanted, because a resin's suffix can
// depend on the entries before it.
QString JovResinSettingsWrapper::GetResinName(int position) const {
    QList<int> resins;
    GetResinMaterialTypes(resins);
    const QStringList names = GetResinNames(resins);
    return position >= 0 && position < names.size() ? names.at(position) : QString();
}

QString JovResinSettingsWrapper::GetResinNameInEnglish(int position) const {
    // Read from the English file itself: the program's language (its text
    // map and the stored choice) stays as it is, whichever thread asks.
    QList<int> resins;
    GetResinMaterialTypes(resins);
    const QStringList keys = ResinNameKeys(resins);
    // Same positions as GetResinName; one out of range gives an empty text.
    if (position < 0 || position >= keys.size()) return QString();
    return Translation::Instance()->GetTextIn(0, keys.at(position));
}

// Translates a recorded English resin name into the current language by searching backwards: it
// builds candidate keys, compares their English texts with the name and translates the first key
// that matches. A name that matches no key, such as one a user typed, comes back unchanged.
QString JovResinSettingsWrapper::ShownResinName(const QString& recordedName, int printerType) {
    if (recordedName.isEmpty()) return recordedName;
    // The keys a resin's name can have: its own, with the printer line's
    // suffixes, the type's own suffixes first.
    QStringList suffixes;
    // Skips empty suffixes and those already listed, which keeps first-added order; the bare key
    // is added separately at the end.
    const auto addSuffixes = [&suffixes](const PrinterModel& model) {
        for (const char* suffix : {model.resinNameSuffix, model.sharedResinSuffix}) {
            const QString text = QString::fromLatin1(suffix);
            if (!text.isEmpty() && !suffixes.contains(text)) suffixes << text;
        }
    };
    addSuffixes(PrinterModelOf(printerType));
    // The other printers follow, so a name recorded on a different model is still found, but only
    // after the given type's own keys have been tried.
    for (int type = 0; type < PRINTER_NONE; ++type) addSuffixes(PrinterModelOf(type));
    suffixes << QString();
    // Listed by hand because no suffix search would be sure to produce it; it stands first and so
    // wins over any later key with the same English text.
    QStringList keys{QStringLiteral("L_PROFESSIONAL_Z10A")};
    for (const QString& suffix : suffixes)
        for (int resin = 0; resin < static_cast<int>(kResinKeys.size()); ++resin)
            keys << ResinKeyOf(resin) + suffix;
    Translation* translation = Translation::Instance();
    // The order of keys decides between equal English texts, so the loop stops at the first match.
    // The comparison is exact, including case and spaces.
    for (const QString& key : keys)
        if (translation->GetTextIn(0, key) == recordedName) return Translate(key);
    return recordedName;
}

QString JovResinSettingsWrapper::ResinTextKey(int resinType) const {
    return ResinTextKey(resinType, printerType_);
}

// Three steps, in this order: type 20, then the rows for this printer, then the general rows. An
// unknown type gives an empty key, which GetResinText turns into an empty text without asking for
// a translation.
QString JovResinSettingsWrapper::ResinTextKey(int resinType, int printerType) {
    if (resinType == 20) {
        // Only the lines that share resins name their own open mode.
        const PrinterModel& model = PrinterModelOf(printerType);
        // Reads the first character of the suffix, so a model must hold an empty string rather
        // than null when it shares no resins.
        return *model.sharedResinSuffix != '\0'
                   ? QStringLiteral("L_PROFESSIONAL") + QLatin1String(model.resinNameSuffix)
                   : QStringLiteral("L_PROFESSIONAL");
    }
    for (const PrinterResinTextEntry& entry : kPrinterResinTexts) {
        if (entry.printerType == printerType && entry.type == resinType) {
            return QString::fromLatin1(entry.key);
        }
    }
    for (const ResinTextEntry& entry : kResinTexts) {
        if (entry.type == resinType) {
            return QString::fromLatin1(entry.key);
        }
    }
    return QString();
}

QString JovResinSettingsWrapper::GetResinText(int resinType) const {
    return GetResinText(resinType, printerType_);
}

QString JovResinSettingsWrapper::GetResinText(int resinType, int printerType) const {
    const QString key = ResinTextKey(resinType, printerType);
    return key.isEmpty() ? QString() : Translate(key);
}

// The meaning of a quality number depends on the family: 0 is the standard quality in the general
// switch, but the fast one for Av120 with material code index 4, where 1 is standard. Other Av120
// combinations share one key whatever the quality is. The material code index has no effect
// outside that family.
QString JovResinSettingsWrapper::QualityTextKey(int quality, int printerType,
                                                int materialCodeIndex) {
    if (PrinterModelOf(printerType).family == PrinterFamily::Av120) {
        if (materialCodeIndex == 4 && quality == 1) return QStringLiteral("L_QUALITY_ZQF_STANDARD");
        if (materialCodeIndex == 4 && quality == 0) return QStringLiteral("L_QUALITY_ZQF_FAST");
        return QStringLiteral("L_QUALITY");
    }
    switch (quality) {
        case 0:
            return QStringLiteral("QUALITY_STANDARD");
        case 1:
            return QStringLiteral("QUALITY_FINE");
        case 2:
            return QStringLiteral("QUALITY_ULTRAFINE");
        default:
            return QStringLiteral("Unknow");
    }
}

QString JovResinSettingsWrapper::GetQualityText(int quality, int printerType,
                                                int materialCodeIndex) const {
    return Translate(QualityTextKey(quality, printerType, materialCodeIndex));
}

QString JovResinSettingsWrapper::LayerHeightText(double height) {
    // Six significant digits without trailing zeros: 0.050 gives "0.05 mm" and 0.1 gives "0.1 mm".
    return QStringLiteral("%1 mm").arg(height, 0, 'g', 6);
}

QString JovResinSettingsWrapper::ShownLayerHeightText(double height) {
    // Differs from LayerHeightText in the number part only, which ShortestFieldText formats; the
    // unit is the same.
    return ShortestFieldText(height) + QStringLiteral(" mm");
}
