/*
 * Creates the shapes of the build volume through ObjectFactory and hands them to the scene's
 * object list. Only the plate and the limit rectangle are remembered here, as plain pointers for
 * later access. Build must come before SetHeightLimit has an effect, and Release must follow when
 * the scene deletes the shapes.
 */
#include "Controller/Scene/PlateShapes.h"

#include "Controller/Model/ObjectBase.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SceneObjectList.h"
#include "Controller/Scene/SceneSetting.h"

// The palette needs at least nine entries, as indexes 5 to 8 are read without a check.
PlateShapes::PlateShapes(SceneObjectList* objects)
    : plateColor_(SceneSetting::Instance()->GetColors()[5]),
      limitColor_(SceneSetting::Instance()->GetColors()[6]),
      gridColor_(SceneSetting::Instance()->GetColors()[7]),
      markerColor_(SceneSetting::Instance()->GetColors()[8]),
      objects_(objects) {}

void PlateShapes::Build(const QVector3D& platformSize) {
    BuildWithMargin(platformSize, QSizeF(0.0, 0.0));
}

// Each call makes and appends four new shapes; those of an earlier call are not taken out of the
// list here.
void PlateShapes::BuildWithMargin(const QVector3D& size, const QSizeF& margin) {
    platformSize_ = size;
    const float w = size.x();
    const float d = size.y();
    const float h = size.z();
    const float mw = float(margin.width());
    const float mh = float(margin.height());

    plate_ = ObjectFactory::NewBoxObject(margin, size, plateColor_, gridColor_);
    // The cube spans the full volume from the origin; the margin does not shrink it.
    BoundingBox volume;
    volume.Expand(QVector3D(0.0f, 0.0f, 0.0f));
    volume.Expand(QVector3D(w, d, h));
    SimpleObject* cube = ObjectFactory::NewCubeObject(volume, gridColor_);
    SimpleObject* marker = ObjectFactory::NewOrientationObject(size, markerColor_);
    // With a size of 200 x 100 and a margin of 5 x 5 the corners run from 5 to 195 in x and from 5
    // to 95 in y.
    limitRectangle_ =
        ObjectFactory::NewRectangleObject({QVector3D(mw, mh, h), QVector3D(mw, d - mh, h),
                                           QVector3D(w - mw, d - mh, h), QVector3D(w - mw, mh, h)},
                                          limitColor_);
    limitRectangle_->SetPosition(QVector3D(0.0f, 0.0f, h));
    if (objects_) {
        objects_->Append(plate_);
        objects_->Append(cube);
        objects_->Append(marker);
        objects_->Append(limitRectangle_);
    }
}

void PlateShapes::SetHeightLimit(float z) {
    if (!objects_ || !limitRectangle_) return;
    // The id is read through the kept pointer, so the rectangle must still exist or Release must
    // have run.
    const QString id = limitRectangle_->GetId();
    for (ObjectBase* object : objects_->Objects()) {
        if (object->GetId() == id) object->SetPosition(QVector3D(0.0f, 0.0f, z));
    }
}

void PlateShapes::Release() {
    plate_ = nullptr;
    limitRectangle_ = nullptr;
}
