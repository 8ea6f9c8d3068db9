#pragma once
// The tree a standard 3MF file's build becomes: one ThreemfObject per mesh
// reference, one ThreemfComposite per components reference, each with its
// matrix relative to its parent.
#include <QList>
#include <QMatrix4x4>
#include <QObject>

class ThreemfObject : public QObject {
    Q_OBJECT
  public:
    ThreemfObject(int objectId, const QMatrix4x4& matrix);
    ~ThreemfObject() override = default;

    virtual bool IsComposite() const { return false; }

    ThreemfObject* GetParent() const { return parent_; }
    void SetParent(ThreemfObject* parent) { parent_ = parent; }
    bool IsRoot() const { return root_; }
    int GetObjectId() const { return objectId_; }
    /// Relative to the parent: the build item's transform below the root,
    /// the component's below that.
    QMatrix4x4 GetMatrix() const { return matrix_; }

  protected:
    void SetRoot() { root_ = true; }

  private:
    ThreemfObject* parent_ = nullptr;
    bool root_ = false;
    int objectId_ = 0;
    QMatrix4x4 matrix_;
};

class ThreemfComposite : public ThreemfObject {
    Q_OBJECT
  public:
    ThreemfComposite(int objectId, const QMatrix4x4& matrix);
    /// The parser's root: root flag set, identity matrix.
    static ThreemfComposite* MakeRoot();
    ~ThreemfComposite() override;

    bool IsComposite() const override { return true; }

    /// Takes ownership of child and becomes its parent.
    void AddObject(ThreemfObject* child);
    const QList<ThreemfObject*>& GetObjects() const { return children_; }
    /// Deletes every child in order, logging "Deleting object:" with its id.
    void ClearObjects();

  private:
    QList<ThreemfObject*> children_;
};
