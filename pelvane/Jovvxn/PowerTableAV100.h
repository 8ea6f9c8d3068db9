#pragma once
#include "Jovvxn/PowerTableZUF.h"

/// The Arvo100 vR: a resin at position 5 of the list reads 25 as its row
/// identifier.
class PowerTableAV100 : public PowerTableZUF {
  public:
    void AdjustTable() override;
};
