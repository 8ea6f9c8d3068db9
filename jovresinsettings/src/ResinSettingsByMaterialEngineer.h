#pragma once
// The engineering form of a resin's settings: the wrapped resin's codes and
// qualities with the fixed heights 0.025, 0.05 and 0.1 mm.
#include "ResinSettingsByMaterialBase.h"

namespace JovResin {

class ResinSettingsByMaterialEngineer : public ResinSettingsByMaterialBase {
  public:
    explicit ResinSettingsByMaterialEngineer(ResinSettingsByMaterialBase wrapped);

    /// The wrapped settings' qualities for the same code and height.
    std::vector<int> GetQualities(int materialCode, double layerHeightMm) const override;

    const ResinSettingsByMaterialBase& WrappedSettings() const { return wrappedSettings_; }

  private:
    ResinSettingsByMaterialBase wrappedSettings_;
};

}  // namespace JovResin
