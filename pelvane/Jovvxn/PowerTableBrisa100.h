#pragma once
#include "Jovvxn/PowerTableZUF.h"

/// The Brisa100 vR: a resin at position 5 of the list reads 26 as its row
/// identifier.
class PowerTableBrisa100 : public PowerTableZUF {
  public:
    void AdjustTable() override;
};
