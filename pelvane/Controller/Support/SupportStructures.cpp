#include "Controller/Support/SupportStructures.h"

SupportMarkStructure::SupportMarkStructure(QObject* parent) : SupportStrucutreBase(parent) {}

QString SupportMarkStructure::AddAtPoint(const QVector3D&, const QVector3D&, double, bool) {
    return QString();
}
QString SupportMarkStructure::AddFromRecord(const QString&, Support_VXS, bool) {
    return QString();
}
void SupportMarkStructure::SelectTrunk(const QString&, const QString&) {}
QString SupportMarkStructure::AddUserSupport(const QString&, const Support_VXS&) {
    return QString();
}
QString SupportMarkStructure::AddUserSymbol(const QString&, const QVector3D&, const Support_VXS&) {
    return QString();
}
QString SupportMarkStructure::AddUserSymbolWithMesh(const QString&, const QVector3D&,
                                                    const Support_VXS&) {
    return QString();
}
void SupportMarkStructure::AddSupportMesh(const QString&, const QString&, const QVector<float>*) {}

SupportConeStructure::SupportConeStructure(QObject* parent) : SupportStrucutreBase(parent) {}
QString SupportConeStructure::AddAtPoint(const QVector3D&, const QVector3D&, double, bool) {
    return QString();
}
QString SupportConeStructure::AddFromRecord(const QString&, Support_VXS, bool) {
    return QString();
}
void SupportConeStructure::SelectTrunk(const QString&, const QString&) {}

SupportTrunkStructure::SupportTrunkStructure(QObject* parent) : SupportStrucutreBase(parent) {}
QString SupportTrunkStructure::AddAtPoint(const QVector3D&, const QVector3D&, double, bool) {
    return QString();
}
QString SupportTrunkStructure::AddFromRecord(const QString&, Support_VXS, bool) {
    return QString();
}
void SupportTrunkStructure::SelectTrunk(const QString&, const QString&) {}
void SupportTrunkStructure::KeepTrunkSelected(const QString&, const QString&) {}

SupportBranchStructure::SupportBranchStructure(QObject* parent) : SupportStrucutreBase(parent) {}
QString SupportBranchStructure::AddAtPoint(const QVector3D&, const QVector3D&, double, bool) {
    return QString();
}
QString SupportBranchStructure::AddFromRecord(const QString&, Support_VXS, bool) {
    return QString();
}
void SupportBranchStructure::SelectTrunk(const QString&, const QString&) {}
QString SupportBranchStructure::AddBranch(const QVector3D&, const QVector3D&, double) {
    return QString();
}
void SupportBranchStructure::LinkBranch(const QString&, const QString&, bool) {}

double BranchLeanDegrees(const Support_VXS&) {
    return 0.0;
}
