/*
 * Builds and tears down the object tree: a composite owns its children through a plain list, so
 * deleting the root deletes the whole tree, nested composites clearing their own.
 */
#include "JovFile/ThreemfObject.h"

#include <QDebug>

ThreemfObject::ThreemfObject(int objectId, const QMatrix4x4& matrix)
    : objectId_(objectId), matrix_(matrix) {}

ThreemfComposite::ThreemfComposite(int objectId, const QMatrix4x4& matrix)
    : ThreemfObject(objectId, matrix) {}

ThreemfComposite* ThreemfComposite::MakeRoot() {
    auto* root = new ThreemfComposite(0, QMatrix4x4());
    root->SetRoot();
    return root;
}

ThreemfComposite::~ThreemfComposite() {
    ClearObjects();
}

void ThreemfComposite::AddObject(ThreemfObject* child) {
    children_.append(child);
    // Sets the tree's own link, not the QObject parent, so Qt does not delete the child.
    child->SetParent(this);
}

void ThreemfComposite::ClearObjects() {
    for (ThreemfObject* child : children_) {
        qInfo() << "Deleting object:" << child->GetObjectId();
        delete child;
    }
    children_.clear();
}
