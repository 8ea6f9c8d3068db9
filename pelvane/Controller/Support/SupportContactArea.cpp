#include "Controller/Support/SupportContactArea.h"

SupportContactArea* SupportContactArea::Instance() {
    static SupportContactArea* instance = new SupportContactArea;
    return instance;
}

void SupportContactArea::BeginEditing(const QString&) {}
void SupportContactArea::MousePress(const QString&, const QString&) {}
void SupportContactArea::VisibilityChanged(const QString&, const QString&, bool) {}
void SupportContactArea::ChangeContactArea(const QString&, int) {}
void SupportContactArea::EndEditing(const QString&) {}

QString SupportContactArea::RecreateCone(const QString&, const Support_VXS&, double) {
    return QString();
}

QString SupportContactArea::RecreateBranch(const QString&, const Support_VXS&, double) {
    return QString();
}
