#include "JovFile/AutoRotateWrapper.h"

AutoRotateWrapper& AutoRotateWrapper::Instance() {
    static AutoRotateWrapper instance;
    return instance;
}
