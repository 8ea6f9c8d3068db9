#pragma once
// A model or support of a loaded print job, shown in the print preview. It
// uses only the normal and selected colours; its state stays normal.
#include <QColor>

#include "Controller/Model/ModelObject.h"

class VexanObject : public ModelObject {
    Q_OBJECT
  public:
    explicit VexanObject(ModelDrawImplementor* implementor);

    /// Stores both colours and paints the one of the selected flag.
    void SetColors(const QColor& normal, const QColor& selected);
    /// Signals only a change; the selection cube is not used.
    void SetSelected(bool selected) override;
    bool IsSelected() const override { return selected_; }

  private:
    bool selected_ = false;
};
