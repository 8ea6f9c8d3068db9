#include "Controller/Support/SupportStrucutreBase.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Engine/Model/ModelData.h"

QList<SupportObject*>& PreEditSupportList() {
    static QList<SupportObject*> list;
    return list;
}

SupportStrucutreBase::SupportStrucutreBase(QObject* parent) : QObject(parent) {}

SupportMode SupportStrucutreBase::GetSupportMode() const {
    return NOTSUPPORT;
}

void SupportStrucutreBase::MouseMove(const QString&, const QVector3D&, const QVector3D&,
                                     const QString&) {}
void SupportStrucutreBase::MousePress(const QString&, const QVector3D&, const QVector3D&,
                                      const QString&) {}
void SupportStrucutreBase::ClearEditingObject() {}
void SupportStrucutreBase::ClearHover() {}

SupportObject* SupportStrucutreBase::FindVisibleSupport(SupportMode, const QString&) const {
    return nullptr;
}

SymbolObject* SupportStrucutreBase::FindVisibleSymbol(SupportMode, const QString&) const {
    return nullptr;
}

void SupportStrucutreBase::RemoveObject(const QString&) {}

SupportData* SupportStrucutreBase::Data() const {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}

void SupportStrucutreBase::UpdateModelBox() const {}

void SupportStrucutreBase::Commit(ModelObject*, const QString&, SupportMode, bool) {}
