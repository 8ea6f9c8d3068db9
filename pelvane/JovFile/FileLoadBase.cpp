/*
 * Cancelling raises one atomic flag, which the loading thread must poll itself.
 */
#include "JovFile/FileLoadBase.h"

#include <QDebug>

void FileLoadBase::Cancel() {
    qInfo() << "Load file cancelling...";
    cancel_.store(true, std::memory_order_release);
}
