#pragma once
// Symbols say where supports are wanted: contact points (hand-placed or
// automatic), tree points and the cone and tree symbols the user drew.
#include <cstdint>
#include <memory>

#include "core/RHVector3.h"

namespace JovSupport {

class SupportSymbol {
  public:
    int kind = 0;  ///< 1 point, 2 cone, 3 and 4 tree symbol, 5 tree point
    bool treeFlagA = false;
    bool treeFlagB = false;

    virtual RHVector3 GetPosition() const { return {-1.0, -1.0, -1.0}; }
    virtual RHVector3 GetDirection() const { return {-1.0, -1.0, -1.0}; }
    virtual double GetRadius() const { return -1.0; }
    virtual double GetParamA() const { return -1.0; }
    virtual double GetParamB() const { return -1.0; }
    virtual RHVector3 GetPointA() const { return {-1.0, -1.0, -1.0}; }
    virtual RHVector3 GetPointB() const { return {-1.0, -1.0, -1.0}; }
    virtual ~SupportSymbol() = default;
    virtual bool IsSame(const SupportSymbol& other) const = 0;
    virtual bool IsNear(const SupportSymbol& other) const = 0;
    virtual bool IsAt(const RHVector3& p) const = 0;
    virtual void Move(double dx, double dy, double dz) = 0;

  protected:
    SupportSymbol() = default;
    SupportSymbol(const SupportSymbol&) = default;
    SupportSymbol& operator=(const SupportSymbol&) = default;
};

using SupportSymbolPtr = std::shared_ptr<SupportSymbol>;

/// What a contact point and a tree point share: a position with its direction
/// and radius, and the tolerances of the near test.
class ContactSymbol : public SupportSymbol {
  public:
    RHVector3 position;
    RHVector3 direction;
    double radius = 0.0;
    double nearHeight = 0.2;
    double nearDistance = 1.0;

    RHVector3 GetPosition() const override { return position; }
    RHVector3 GetDirection() const override { return direction; }
    bool IsSame(const SupportSymbol& other) const override;
    bool IsNear(const SupportSymbol& other) const override;
    bool IsAt(const RHVector3& p) const override;
    void Move(double dx, double dy, double dz) override;

  protected:
    ContactSymbol() = default;
    ContactSymbol(const RHVector3& p, const RHVector3& d, double r)
        : position(p), direction(d), radius(r) {}
    ContactSymbol(const ContactSymbol&) = default;
    ContactSymbol& operator=(const ContactSymbol&) = default;
};

/// A contact point on the model.
class SupportPoint : public ContactSymbol {
  public:
    bool noModelTest = false;  ///< skip the model-distance cast of the inner-support test
    int pointTag = 0;
    RHVector3 routeStep;  ///< first route step below the head; set by the construction
    int routeCube[3] = {0, 0, 0};
    RHVector3 spare;
    /// The construction has divided radius by 5; a later run keeps it.
    bool radiusReduced = false;

    SupportPoint() { kind = 1; }
    SupportPoint(const RHVector3& p, const RHVector3& d, double r) : ContactSymbol(p, d, r) {
        kind = 1;
    }
    /// Copies the point's data; the tolerances go back to 0.2 and 1.0.
    SupportPoint(const SupportPoint& o);
    SupportPoint& operator=(const SupportPoint& o);

    double GetRadius() const override { return radius; }
};

/// A contact point of tree supports; its radius is kept but not reported.
class SupportPointTree : public ContactSymbol {
  public:
    SupportPointTree(const RHVector3& p, const RHVector3& d, double r) : ContactSymbol(p, d, r) {
        kind = 5;
    }
};

/// A cone the user drew: the contact point on the model, the head radius and
/// the foot radius on the plate.
class SupportSymbolCone : public SupportSymbol {
  public:
    double sinkRatio = 0.0;     ///< head centre below the contact point, in head radii
    std::uint8_t adjusted = 0;  ///< one-shot mark, consumed by the cone generator
    RHVector3 position;
    RHVector3 direction;  ///< stored and handed out only
    double headRadius = 0.0;
    double footRadius = 0.0;

    SupportSymbolCone(double sink, bool adjustedMark, const RHVector3& p, const RHVector3& d,
                      double head, double foot)
        : sinkRatio(sink),
          adjusted(adjustedMark ? 1 : 0),
          position(p),
          direction(d),
          headRadius(head),
          footRadius(foot) {
        kind = 2;
    }
    RHVector3 GetPosition() const override { return position; }
    RHVector3 GetDirection() const override { return direction; }
    double GetParamA() const override { return headRadius; }
    double GetParamB() const override { return footRadius; }
    bool IsSame(const SupportSymbol& other) const override;
    bool IsNear(const SupportSymbol&) const override { return false; }
    bool IsAt(const RHVector3&) const override { return false; }
    void Move(double dx, double dy, double dz) override { position += RHVector3(dx, dy, dz); }
};

/// A tree support the user drew: a trunk (kind 3) standing on the plate under
/// top, or a branch (kind 4) from head down to foot.
class SupportSymbolTree : public SupportSymbol {
  public:
    double sinkRatio = 0.0;  ///< how far a branch head is sunk, in head radii
    RHVector3 axis;          ///< direction the head is sunk in; its length is divided out
    std::uint8_t adjusted = 0;
    RHVector3 foot;
    RHVector3 direction;  ///< of a branch, from head to foot
    RHVector3 head;
    RHVector3 top;  ///< a trunk's top (its z the height); a branch's head raised by length
    double headRadius = 0.0;
    double footRadius = 0.0;
    double length = 0.0;

    SupportSymbolTree(double sink, const RHVector3& axisVector, bool adjustedMark,
                      const RHVector3& footPoint, const RHVector3& directionVector,
                      const RHVector3& headPoint, const RHVector3& topPoint, double headR,
                      double footR, double len, int type)
        : sinkRatio(sink),
          axis(axisVector),
          adjusted(adjustedMark ? 1 : 0),
          foot(footPoint),
          direction(directionVector),
          head(headPoint),
          top(topPoint),
          headRadius(headR),
          footRadius(footR),
          length(len) {
        kind = type;
    }
    /// Copies every field but the adjusted mark.
    SupportSymbolTree(const SupportSymbolTree& o);
    SupportSymbolTree& operator=(const SupportSymbolTree&) = delete;

    RHVector3 GetPosition() const override { return foot; }
    RHVector3 GetDirection() const override { return direction; }
    double GetParamA() const override { return headRadius; }
    double GetParamB() const override { return footRadius; }
    RHVector3 GetPointA() const override { return head; }
    RHVector3 GetPointB() const override { return top; }
    bool IsSame(const SupportSymbol& other) const override;
    bool IsNear(const SupportSymbol&) const override { return false; }
    bool IsAt(const RHVector3&) const override { return false; }
    /// Moves head and top; the foot stays.
    void Move(double dx, double dy, double dz) override;

    /// The branch that a tree support becomes: its head sunk by
    /// headRadius * sinkRatio along the axis, running from there to the foot.
    SupportSymbolTree SinkCopy() const;
};

}  // namespace JovSupport
