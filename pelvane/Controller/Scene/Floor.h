#pragma once
// One floor: the five blocks (four corners, one centre) of one layer under
// the models, and its height in mm.
#include <QList>
#include <QObject>

class FloorObject;

class Floor : public QObject {
    Q_OBJECT
  public:
    Floor() = default;

    /// Copies the corner template to the four corners and the centre
    /// template once, spanning z from -height to 0. templates holds the two
    /// templates in arrival order; the centre one sits at x = 32.
    void Build(const QList<FloorObject*>& templates, int height);

    QList<FloorObject*> Blocks() const { return blocks_; }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    /// Drops the block of id from the list (it is being deleted).
    void RemoveBlock(const QString& id);

  private:
    QList<FloorObject*> blocks_;
    int height_ = 0;
};
