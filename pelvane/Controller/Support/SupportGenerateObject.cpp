#include "Controller/Support/SupportGenerateObject.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"

SupportGenerateObject::SupportGenerateObject(QObject* parent) : QObject(parent) {}

SupportObject* SupportGenerateObject::CreateSupportObject(const QString&, SupportMode, Support_VXS,
                                                          QString& objectId) {
    objectId.clear();
    return nullptr;
}

SymbolObject* SupportGenerateObject::CreateSymbolObject(const QString&, SupportMode, Support_VXS,
                                                        const QVector3D&, QString& objectId) {
    objectId.clear();
    return nullptr;
}

void SupportGenerateObject::AddSupportMesh(const QString&, const QString&, const QVector<float>*) {}
