/*
 * Binds each printer index to a collection class and builds the one asked for. A constructor only
 * picks its definition from the collection tables; the lists are filled when the factory runs
 * Init. The index therefore appears twice, in the constructor and in the factory's case, and the
 * two must agree.
 */
#include "ResinSettingsCollections.h"

namespace JovResin {

// The base keeps a reference to this definition, not a copy, so the table entry must outlive the
// collection.
ResinSettingsCollectionZerin10::ResinSettingsCollectionZerin10()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(0)) {}
ResinSettingsCollectionZerin10A::ResinSettingsCollectionZerin10A()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(1)) {}
ResinSettingsCollectionArvo150vR::ResinSettingsCollectionArvo150vR()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(2)) {}
ResinSettingsCollectionDurano3400vR::ResinSettingsCollectionDurano3400vR()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(3)) {}
ResinSettingsCollectionUltrafine::ResinSettingsCollectionUltrafine()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(4)) {}
ResinSettingsCollectionArvo120vR::ResinSettingsCollectionArvo120vR()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(5)) {}
ResinSettingsCollectionZerinBrisa100vR::ResinSettingsCollectionZerinBrisa100vR()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(6)) {}
ResinSettingsCollectionZerinMivo100vR::ResinSettingsCollectionZerinMivo100vR()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(7)) {}
ResinSettingsCollectionZerinArvo100vR::ResinSettingsCollectionZerinArvo100vR()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(8)) {}
ResinSettingsCollectionUltrafineEngVer::ResinSettingsCollectionUltrafineEngVer()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(9)) {}
ResinSettingsCollectionZerin10AEngVer::ResinSettingsCollectionZerin10AEngVer()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(10)) {}
ResinSettingsCollectionArvo150vREngVer::ResinSettingsCollectionArvo150vREngVer()
    : ResinSettingsCollectionModel(CollectionDefinitionOf(11)) {}

// The caller owns the result. For index 4 the factory makes the Ultrafine collection, whose
// constructor reads definition 4, and Init then copies that definition's lists into the members. A
// new model needs a class, a table entry and a case here.
std::unique_ptr<ResinSettingsCollectionBase> CreateResinSettingsCollection(int printerIndex) {
    std::unique_ptr<ResinSettingsCollectionBase> collection;
    switch (printerIndex) {
        case 0:
            collection = std::make_unique<ResinSettingsCollectionZerin10>();
            break;
        case 1:
            collection = std::make_unique<ResinSettingsCollectionZerin10A>();
            break;
        case 2:
            collection = std::make_unique<ResinSettingsCollectionArvo150vR>();
            break;
        case 3:
            collection = std::make_unique<ResinSettingsCollectionDurano3400vR>();
            break;
        case 4:
            collection = std::make_unique<ResinSettingsCollectionUltrafine>();
            break;
        case 5:
            collection = std::make_unique<ResinSettingsCollectionArvo120vR>();
            break;
        case 6:
            collection = std::make_unique<ResinSettingsCollectionZerinBrisa100vR>();
            break;
        case 7:
            collection = std::make_unique<ResinSettingsCollectionZerinMivo100vR>();
            break;
        case 8:
            collection = std::make_unique<ResinSettingsCollectionZerinArvo100vR>();
            break;
        case 9:
            collection = std::make_unique<ResinSettingsCollectionUltrafineEngVer>();
            break;
        case 10:
            collection = std::make_unique<ResinSettingsCollectionZerin10AEngVer>();
            break;
        case 11:
            collection = std::make_unique<ResinSettingsCollectionArvo150vREngVer>();
            break;
        default:
            // The thrown type is const char*, so a handler for std::exception does not catch it;
            // the exports rely on catch (...).
            throw "PrintrType is not implemented.";
    }
    // Until Init has run the getters return empty lists, so it comes before the collection is
    // handed out. If it throws, the unique_ptr destroys the half-filled collection.
    collection->Init();
    return collection;
}

}  // namespace JovResin
