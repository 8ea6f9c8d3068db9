#include "Controller/Support/SupportSetting.h"

SupportSetting& SupportSetting::Instance() {
    static SupportSetting* settings = new SupportSetting;
    return *settings;
}
