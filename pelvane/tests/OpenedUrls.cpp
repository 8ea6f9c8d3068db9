/*
 * Routes four URL schemes to the Open slot from construction to destruction, so
 * QDesktopServices::openUrl appends to a list and starts no outside program.
 */
#include "OpenedUrls.h"

#include <QDesktopServices>

namespace pelvane_test {

OpenedUrls::OpenedUrls() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

OpenedUrls::~OpenedUrls() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

void OpenedUrls::Open(const QUrl& url) {
    urls_ << url;
}

}  // namespace pelvane_test
