#pragma once
// Symbols say where supports are wanted: contact points (hand-placed or
// automatic), tree points and the cone and tree symbols the user drew.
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

/// A cone the user drew: position, direction and two shape values.
class SupportSymbolCone : public SupportSymbol {
  public:
    double valueA = 0.0;
    bool flag = false;
    RHVector3 position;
    RHVector3 direction;
    double paramA = 0.0;  ///< first shape value
    double paramB = 0.0;  ///< second shape value; the radius kept free around it

    SupportSymbolCone(double a, bool f, const RHVector3& p, const RHVector3& d, double b, double c)
        : valueA(a), flag(f), position(p), direction(d), paramA(b), paramB(c) {
        kind = 2;
    }
    RHVector3 GetPosition() const override { return position; }
    RHVector3 GetDirection() const override { return direction; }
    double GetParamA() const override { return paramA; }
    double GetParamB() const override { return paramB; }
    bool IsSame(const SupportSymbol& other) const override;
    bool IsNear(const SupportSymbol&) const override { return false; }
    bool IsAt(const RHVector3&) const override { return false; }
    void Move(double dx, double dy, double dz) override { position += RHVector3(dx, dy, dz); }
};

/// A tree support the user drew (kind 3 or 4).
class SupportSymbolTree : public SupportSymbol {
  public:
    double valueA = 0.0;
    RHVector3 vectors[5];
    bool flag = false;
    double paramA = 0.0;
    double paramB = 0.0;
    double length = 0.0;

    SupportSymbolTree(double a, const RHVector3& v1, bool f, const RHVector3& v2,
                      const RHVector3& v3, const RHVector3& v4, const RHVector3& v5, double b,
                      double c, double len, int type)
        : valueA(a), vectors{v1, v2, v3, v4, v5}, flag(f), paramA(b), paramB(c), length(len) {
        kind = type;
    }
    RHVector3 GetPosition() const override { return vectors[3]; }
    RHVector3 GetDirection() const override { return vectors[0]; }
    double GetParamA() const override { return paramA; }
    double GetParamB() const override { return paramB; }
    RHVector3 GetPointA() const override { return vectors[3]; }
    RHVector3 GetPointB() const override { return vectors[4]; }
    bool IsSame(const SupportSymbol& other) const override;
    bool IsNear(const SupportSymbol&) const override { return false; }
    bool IsAt(const RHVector3&) const override { return false; }
    void Move(double dx, double dy, double dz) override;
};

}  // namespace JovSupport
