/*
 * Gives importers a default that reports no load was started.
 */
#include "IO/ImportBase.h"

bool ImportBase::Import(QString, bool) {
    return false;
}
