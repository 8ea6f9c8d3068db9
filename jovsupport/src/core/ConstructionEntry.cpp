// Fallback of the support construction for builds without construction/:
// the construction's own definition replaces this weak one.
#include "core/SupportMeshsCylinder.h"

namespace JovSupport {

__attribute__((weak)) void SupportMeshsCylinder::genSupFromList(std::vector<SupportSymbolPtr>&) {
    status = 1;
    status = 2;
}

}  // namespace JovSupport
