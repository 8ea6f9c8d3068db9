#pragma once
// The eight power-table classes; each adds its model's built-in rows.
#include "PowerTableBase.h"

namespace JovResin {

/// Zerin 1.0A and Zerin 1.0A EngVer: 111 rows of 17 values.
class PowerTableLSU final : public PowerTableBase {
  public:
    void Build() override;
};

/// Zerin Ultrafine and Vemmo Tarsa XS: 58 rows of 47 values.
class PowerTableZUF final : public PowerTableBase {
  public:
    void Build() override;
};

/// Zerin Ultrafine EngVer: 30 rows of 47 values.
class PowerTableZUFEngVer final : public PowerTableBase {
  public:
    void Build() override;
};

/// Brisa100 vR: 17 rows of 47 values.
class PowerTableBrisa final : public PowerTableBase {
  public:
    void Build() override;
};

/// Arvo120 vR: 32 rows of 50 values.
class PowerTableArvo120vR final : public PowerTableBase {
  public:
    void Build() override;
};

/// Arvo100 vR: 20 rows of 47 values.
class PowerTableArvo final : public PowerTableBase {
  public:
    void Build() override;
};

/// Arvo150 vR and Arvo150 vR EngVer: 19 rows of 56 values.
class PowerTableArvo150vR final : public PowerTableBase {
  public:
    void Build() override;
};

/// Durano3400 vR: 8 rows of 17 values.
class PowerTableDurano3400vR final : public PowerTableBase {
  public:
    void Build() override;
};

}  // namespace JovResin
