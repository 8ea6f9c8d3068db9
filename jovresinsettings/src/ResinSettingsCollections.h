#pragma once
// The twelve model collections; each reads its entry of the collection tables.
#include "ResinSettingsCollectionModel.h"

namespace JovResin {

/// Zerin 1.0 (printer index 0).
class ResinSettingsCollectionZerin10 final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionZerin10();
};

/// Zerin 1.0A (printer index 1).
class ResinSettingsCollectionZerin10A final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionZerin10A();
};

/// Arvo150 vR (printer index 2).
class ResinSettingsCollectionArvo150vR final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionArvo150vR();
};

/// Durano3400 vR (printer index 3).
class ResinSettingsCollectionDurano3400vR final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionDurano3400vR();
};

/// Zerin Ultrafine (printer index 4).
class ResinSettingsCollectionUltrafine final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionUltrafine();
};

/// Arvo120 vR (printer index 5).
class ResinSettingsCollectionArvo120vR final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionArvo120vR();
};

/// Brisa100 vR (printer index 6).
class ResinSettingsCollectionZerinBrisa100vR final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionZerinBrisa100vR();
};

/// Vemmo Tarsa XS (printer index 7).
class ResinSettingsCollectionZerinMivo100vR final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionZerinMivo100vR();
};

/// Arvo100 vR (printer index 8).
class ResinSettingsCollectionZerinArvo100vR final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionZerinArvo100vR();
};

/// Zerin Ultrafine EngVer (printer index 9).
class ResinSettingsCollectionUltrafineEngVer final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionUltrafineEngVer();
};

/// Zerin 1.0A EngVer (printer index 10).
class ResinSettingsCollectionZerin10AEngVer final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionZerin10AEngVer();
};

/// Arvo150 vR EngVer (printer index 11).
class ResinSettingsCollectionArvo150vREngVer final : public ResinSettingsCollectionModel {
  public:
    ResinSettingsCollectionArvo150vREngVer();
};

}  // namespace JovResin
