/*
 * Gives exporters a default save that starts nothing and emits nothing.
 */
#include "IO/ExportBase.h"

void ExportBase::Export(QString, bool) {}
