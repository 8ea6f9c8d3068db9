#include "JovFile/FileSaveBase.h"

void FileSaveBase::SaveFile(QString) {}
