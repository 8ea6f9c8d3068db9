/*
 * Forwards a resin number to ResinKeyOf for its key text.
 */
#include "Jovvxn/ResinKeys.h"

#include "Common/JovResinSettingsWrapper.h"

QString ResinKeyToString(int resin) {
    return ResinKeyOf(resin);
}
