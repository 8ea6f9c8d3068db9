/*
 * Writes the content through folder_, which is declared before path_ and so exists first.
 */
#include "TempFile.h"

namespace JovResinTest {

TempFile::TempFile(const std::string& content, const std::string& name)
    : path_(folder_.Write(name, content)) {}

}  // namespace JovResinTest
