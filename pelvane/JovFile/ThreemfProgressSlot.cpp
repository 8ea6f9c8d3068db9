/*
 * Keeps one process-wide slot for reads and one for writes, each holding a progress function for
 * Forward to call while a Use object lives.
 */
#include "JovFile/ThreemfProgressSlot.h"

#include <utility>

namespace JovCore {

ThreemfProgressSlot& ThreemfProgressSlot::Reading() {
    static ThreemfProgressSlot slot;
    return slot;
}

ThreemfProgressSlot& ThreemfProgressSlot::Writing() {
    static ThreemfProgressSlot slot;
    return slot;
}

ThreemfProgressSlot::Use::Use(ThreemfProgressSlot& slot, ThreemfProgress progress)
    : slot_(slot), lock_(slot.busy_) {
    slot_.progress_ = std::move(progress);
}

ThreemfProgressSlot::Use::~Use() {
    // Runs while lock_ is still held, so it can't wipe the next holder's function.
    slot_.progress_ = nullptr;
}

bool ThreemfProgressSlot::Forward(int percent) {
    return progress_ ? progress_(percent) : true;
}

}  // namespace JovCore
