/*
 * Gives each resin its own settings class and creates the right one from a resin index. The
 * constructors hold no data: each passes its resin constant to Fill, which looks up the definition
 * and applies it to the object under construction. CreateResinSettingsByMaterial chooses the
 * class, so the link from resin to class stands in the switch and the link from class to data in
 * the constructor, and the two must name the same constant.
 */
#include "ResinSettingsByMaterialClasses.h"

#include "CatalogueIds.h"
#include "ResinSettingsTable.h"

namespace JovResin {
namespace {

// Dereferences the lookup result without a test, so the resin must have an entry in the definition
// table. A new class therefore needs its table entry before it is first constructed.
void Fill(int resin, ResinSettingsByMaterialBase* settings) {
    ApplyResinDefinition(*FindResinDefinition(resin), settings);
}

}  // namespace

// The base part is complete before this body runs, so its members already have their defaults when
// the definition is applied. The same holds for the constructors below.
ResinSettingsByMaterialClear::ResinSettingsByMaterialClear() {
    Fill(Resin::L_CLEAR, this);
}
// The three L_CLEAR resins are separate definitions: this class does not derive from
// ResinSettingsByMaterialClear, and a change to one entry does not reach the others.
ResinSettingsByMaterialClearD5::ResinSettingsByMaterialClearD5() {
    Fill(Resin::L_CLEAR_D5, this);
}
ResinSettingsByMaterialGray::ResinSettingsByMaterialGray() {
    Fill(Resin::L_GREY, this);
}
ResinSettingsByMaterialMagenta::ResinSettingsByMaterialMagenta() {
    Fill(Resin::L_MAGENTA, this);
}
ResinSettingsByMaterialBlue::ResinSettingsByMaterialBlue() {
    Fill(Resin::L_BLUE, this);
}
ResinSettingsByMaterialWhite::ResinSettingsByMaterialWhite() {
    Fill(Resin::L_WHITE, this);
}
ResinSettingsByMaterialFlexible::ResinSettingsByMaterialFlexible() {
    Fill(Resin::L_FLEX, this);
}
ResinSettingsByMaterialCastable::ResinSettingsByMaterialCastable() {
    Fill(Resin::L_CASTABLE, this);
}
// L_CASTABLE_F2 is a resin index of its own, 8 against 7 for L_CASTABLE, not a variant of it.
ResinSettingsByMaterialCastableF2::ResinSettingsByMaterialCastableF2() {
    Fill(Resin::L_CASTABLE_F2, this);
}
ResinSettingsByMaterialPurple::ResinSettingsByMaterialPurple() {
    Fill(Resin::L_PURPLE, this);
}
ResinSettingsByMaterialProfessional::ResinSettingsByMaterialProfessional() {
    Fill(Resin::L_PROFESSIONAL, this);
}
ResinSettingsByMaterialRigid::ResinSettingsByMaterialRigid() {
    Fill(Resin::L_RIGID, this);
}
ResinSettingsByMaterialTough::ResinSettingsByMaterialTough() {
    Fill(Resin::L_TOUGH, this);
}
ResinSettingsByMaterialBiomedical::ResinSettingsByMaterialBiomedical() {
    Fill(Resin::L_BIOMEDICAL, this);
}
ResinSettingsByMaterialHighTemp::ResinSettingsByMaterialHighTemp() {
    Fill(Resin::L_HIGH_TEMP, this);
}
ResinSettingsByMaterialTarsaSmile::ResinSettingsByMaterialTarsaSmile() {
    Fill(Resin::L_TARSASMILE, this);
}
ResinSettingsByMaterialTarsaWax::ResinSettingsByMaterialTarsaWax() {
    Fill(Resin::L_TARSAWAX, this);
}
ResinSettingsByMaterialBlack::ResinSettingsByMaterialBlack() {
    Fill(Resin::L_BLACK, this);
}
ResinSettingsByMaterialClearD6::ResinSettingsByMaterialClearD6() {
    Fill(Resin::L_CLEAR_D6, this);
}
ResinSettingsByMaterialGray28::ResinSettingsByMaterialGray28() {
    Fill(Resin::L_GREY_28, this);
}
ResinSettingsByMaterialOrange::ResinSettingsByMaterialOrange() {
    Fill(Resin::L_ORANGE, this);
}
ResinSettingsByMaterialBrown::ResinSettingsByMaterialBrown() {
    Fill(Resin::L_BROWN, this);
}
// The class name does not follow the constant here: it stands for L_ORANGE_K2 (23), while L_ORANGE
// (21) has ResinSettingsByMaterialOrange.
ResinSettingsByMaterialThermaxPlus::ResinSettingsByMaterialThermaxPlus() {
    Fill(Resin::L_ORANGE_K2, this);
}
ResinSettingsByMaterialAquaGreen::ResinSettingsByMaterialAquaGreen() {
    Fill(Resin::L_AQUA_GREEN, this);
}

// Each call returns a new object owned by the caller, so changing its public members affects no
// other settings object. The classes add no members or overrides, which means that copying a
// result into a plain ResinSettingsByMaterialBase loses no settings.
std::unique_ptr<ResinSettingsByMaterialBase> CreateResinSettingsByMaterial(int resin) {
    switch (resin) {
        case Resin::L_CLEAR:
            // The pointer converts to the base type on return; deleting through it is correct
            // because the base destructor is virtual.
            return std::make_unique<ResinSettingsByMaterialClear>();
        case Resin::L_CLEAR_D5:
            return std::make_unique<ResinSettingsByMaterialClearD5>();
        case Resin::L_GREY:
            return std::make_unique<ResinSettingsByMaterialGray>();
        case Resin::L_MAGENTA:
            return std::make_unique<ResinSettingsByMaterialMagenta>();
        case Resin::L_BLUE:
            return std::make_unique<ResinSettingsByMaterialBlue>();
        case Resin::L_WHITE:
            return std::make_unique<ResinSettingsByMaterialWhite>();
        case Resin::L_FLEX:
            return std::make_unique<ResinSettingsByMaterialFlexible>();
        case Resin::L_CASTABLE:
            return std::make_unique<ResinSettingsByMaterialCastable>();
        case Resin::L_CASTABLE_F2:
            return std::make_unique<ResinSettingsByMaterialCastableF2>();
        case Resin::L_PURPLE:
            return std::make_unique<ResinSettingsByMaterialPurple>();
        case Resin::L_PROFESSIONAL:
            return std::make_unique<ResinSettingsByMaterialProfessional>();
        case Resin::L_RIGID:
            return std::make_unique<ResinSettingsByMaterialRigid>();
        case Resin::L_TOUGH:
            return std::make_unique<ResinSettingsByMaterialTough>();
        case Resin::L_BIOMEDICAL:
            return std::make_unique<ResinSettingsByMaterialBiomedical>();
        case Resin::L_HIGH_TEMP:
            return std::make_unique<ResinSettingsByMaterialHighTemp>();
        case Resin::L_TARSASMILE:
            return std::make_unique<ResinSettingsByMaterialTarsaSmile>();
        case Resin::L_TARSAWAX:
            return std::make_unique<ResinSettingsByMaterialTarsaWax>();
        case Resin::L_BLACK:
            return std::make_unique<ResinSettingsByMaterialBlack>();
        case Resin::L_CLEAR_D6:
            return std::make_unique<ResinSettingsByMaterialClearD6>();
        case Resin::L_GREY_28:
            return std::make_unique<ResinSettingsByMaterialGray28>();
        case Resin::L_ORANGE:
            return std::make_unique<ResinSettingsByMaterialOrange>();
        case Resin::L_BROWN:
            return std::make_unique<ResinSettingsByMaterialBrown>();
        // This label must stay paired with the constant used in the ThermaxPlus constructor, since
        // the names alone do not show the link.
        case Resin::L_ORANGE_K2:
            return std::make_unique<ResinSettingsByMaterialThermaxPlus>();
        case Resin::L_AQUA_GREEN:
            return std::make_unique<ResinSettingsByMaterialAquaGreen>();
        // An index without a class gives null rather than an exception, unlike CreatePowerTable,
        // so callers must test the result. A class added without a case here would also end up in
        // this branch.
        default:
            return nullptr;
    }
}

}  // namespace JovResin
