#pragma once
// The current per-model collection and the wrapper type.
#include "jovconfig/JovConfig.h"

namespace JovConfig {

class ModelCollectionHolder {
  public:
    /// Makes the default collection of the group: 6 (Brisa100 vR) for group
    /// 1, 0 (Zerin 1.0) for group 0, none otherwise.
    explicit ModelCollectionHolder(int supportedPrinterGroup);

    /// Stores type and makes a new collection for it current (may be null).
    ConfigCollectionBase* SetWrapperType(int type);
    int WrapperType() const { return wrapperType_; }
    ConfigCollectionBase* Current() const { return current_; }

  private:
    ConfigCollectionBase* current_ = nullptr;
    int wrapperType_ = 0;
};

}  // namespace JovConfig
