#pragma once
// The 24 resin classes. Each only fills the five members from its entry in
// the resin table; none overrides an operation.
#include <memory>

#include "ResinSettingsByMaterialBase.h"

namespace JovResin {

/// L_CLEAR (resin 0).
class ResinSettingsByMaterialClear : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialClear();
};

/// L_CLEAR_D5 (resin 1).
class ResinSettingsByMaterialClearD5 : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialClearD5();
};

/// L_GREY (resin 2).
class ResinSettingsByMaterialGray : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialGray();
};

/// L_MAGENTA (resin 3).
class ResinSettingsByMaterialMagenta : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialMagenta();
};

/// L_BLUE (resin 4).
class ResinSettingsByMaterialBlue : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialBlue();
};

/// L_WHITE (resin 5).
class ResinSettingsByMaterialWhite : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialWhite();
};

/// L_FLEX (resin 6).
class ResinSettingsByMaterialFlexible : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialFlexible();
};

/// L_CASTABLE (resin 7).
class ResinSettingsByMaterialCastable : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialCastable();
};

/// L_CASTABLE_F2 (resin 8).
class ResinSettingsByMaterialCastableF2 : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialCastableF2();
};

/// L_PURPLE (resin 9).
class ResinSettingsByMaterialPurple : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialPurple();
};

/// L_PROFESSIONAL (resin 10).
class ResinSettingsByMaterialProfessional : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialProfessional();
};

/// L_RIGID (resin 11).
class ResinSettingsByMaterialRigid : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialRigid();
};

/// L_TOUGH (resin 12).
class ResinSettingsByMaterialTough : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialTough();
};

/// L_BIOMEDICAL (resin 13).
class ResinSettingsByMaterialBiomedical : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialBiomedical();
};

/// L_HIGH_TEMP (resin 14).
class ResinSettingsByMaterialHighTemp : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialHighTemp();
};

/// L_TARSASMILE (resin 15).
class ResinSettingsByMaterialTarsaSmile : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialTarsaSmile();
};

/// L_TARSAWAX (resin 16).
class ResinSettingsByMaterialTarsaWax : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialTarsaWax();
};

/// L_BLACK (resin 17).
class ResinSettingsByMaterialBlack : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialBlack();
};

/// L_CLEAR_D6 (resin 19).
class ResinSettingsByMaterialClearD6 : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialClearD6();
};

/// L_GREY_28 (resin 20).
class ResinSettingsByMaterialGray28 : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialGray28();
};

/// L_ORANGE (resin 21).
class ResinSettingsByMaterialOrange : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialOrange();
};

/// L_BROWN (resin 22).
class ResinSettingsByMaterialBrown : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialBrown();
};

/// L_ORANGE_K2 (resin 23).
class ResinSettingsByMaterialThermaxPlus : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialThermaxPlus();
};

/// L_AQUA_GREEN (resin 24).
class ResinSettingsByMaterialAquaGreen : public ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialAquaGreen();
};

/// The settings object of the resin class for a resin index; null for 18
/// (L_BLACK_M2 has no class) and for indices outside 0..24.
std::unique_ptr<ResinSettingsByMaterialBase> CreateResinSettingsByMaterial(int resin);

}  // namespace JovResin
