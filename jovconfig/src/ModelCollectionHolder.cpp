/*
 * Creates the starting collection from the printer group and replaces it whenever the wrapper type
 * is set.
 */
#include "ModelCollectionHolder.h"

#include "ConfigCollections.h"

namespace JovConfig {

ModelCollectionHolder::ModelCollectionHolder(int group) {
    if (group == 1) {
        wrapperType_ = 6;
        current_ = CreateConfigCollection(6);
    } else if (group == 0) {
        // wrapperType_ is already 0 here through its initialiser.
        current_ = CreateConfigCollection(0);
    }
}

ConfigCollectionBase* ModelCollectionHolder::SetWrapperType(int type) {
    wrapperType_ = type;
    current_ = CreateConfigCollection(type);
    return current_;
}

}  // namespace JovConfig
