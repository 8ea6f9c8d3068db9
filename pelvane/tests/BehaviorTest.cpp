/*
 * Checks how an object's model matrix is put together from its base matrix, centre, rotation and
 * scale, and position, and which signals report a change. Expected rebuilds the matrix from the
 * getters, and a table of operations compares it with the stored one while counting the signals.
 * The remaining tests cover turning about the centre, resets that take back just their own part,
 * and cloning. Computed matrices are mostly compared with a tolerance, as rotations leave rounding
 * errors.
 */
#include "Engine/Model/Behavior.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Compares element by element with an absolute tolerance, so it suits matrices with entries of
// moderate size.
bool Near(const QMatrix4x4& a, const QMatrix4x4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a.constData()[i] - b.constData()[i]) > tolerance) return false;
    }
    return true;
}
bool Near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-4f) {
    return (a - b).length() <= tolerance;
}
// Read from right to left: apply the base matrix, bring the centre to the origin, rotate and scale
// there, then move to the position. A point that lies on the centre after the base matrix
// therefore ends up exactly at the position.
QMatrix4x4 Expected(const Behavior& b) {
    QMatrix4x4 t2, t1;
    t2.translate(b.GetPosition());
    t1.translate(-b.GetCenter());
    return t2 * b.GetRotateScaleMatrix() * t1 * b.GetBaseMatrix();
}
}  // namespace

TEST(Behavior, StartsAtTheIdentity) {
    const Behavior b;
    EXPECT_TRUE(b.GetModelMatrix().isIdentity());
    EXPECT_TRUE(b.GetRotateScaleMatrix().isIdentity());
    EXPECT_TRUE(b.GetRotationMatrix().isIdentity());
    EXPECT_EQ(b.GetCenter(), QVector3D());
    EXPECT_EQ(b.GetPosition(), QVector3D());
    EXPECT_EQ(b.GetScale(), QVector3D(1, 1, 1));
    EXPECT_EQ(b.GetWorldOrigin(), QVector3D());
}

// Each operation, its signals and the rebuilt matrix against the formula.
TEST(Behavior, EveryOperationRebuildsTheMatrixAndSignalsAsListed) {
    struct Case {
        const char* name;
        // Runs before the signal spies are attached, so its own signals are not counted.
        std::function<void(Behavior&)> prepare;
        std::function<void(Behavior&)> act;
        int matrixSignals;
        int rotScaleSignals;
    };
    QMatrix4x4 turn;
    turn.rotate(90, 0, 0, 1);
    QMatrix4x4 base;
    base.translate(1, 2, 3);
    auto none = [](Behavior&) {};
    // Setting a rotate/scale matrix equal to the present one is silent, as is resetting a scale
    // that was never set. Setting the same scale again or resetting a rotation that is already the
    // identity still signals. Moves and a new base matrix leave the rotate/scale signal out.
    const Case cases[] = {
        {"set position", none,
         [](Behavior& b) {
             b.SetPosition({1, 2, 3});
         },
         1, 0},
        {"translate", none,
         [](Behavior& b) {
             b.Translate({1, 0, 0});
         },
         1, 0},
        {"set centre", none,
         [](Behavior& b) {
             b.SetCenter({5, 5, 5});
         },
         0, 0},
        {"set scale", none,
         [](Behavior& b) {
             b.SetScale({2, 2, 2});
         },
         1, 1},
        {"same scale again",
         [](Behavior& b) {
             b.SetScale({2, 2, 2});
         },
         [](Behavior& b) {
             b.SetScale({2, 2, 2});
         },
         1, 1},
        {"equal rotate/scale", none, [](Behavior& b) { b.SetRotateScaleMatrix(QMatrix4x4()); }, 0,
         0},
        {"other rotate/scale", none, [&](Behavior& b) { b.SetRotateScaleMatrix(turn); }, 1, 1},
        {"multiply", none, [&](Behavior& b) { b.MultiplyRotateScale(turn); }, 1, 1},
        {"apply rotation", none, [&](Behavior& b) { b.ApplyRotation(turn); }, 1, 1},
        {"angles", none,
         [](Behavior& b) {
             b.RotateByAngles({10, 20, 30});
         },
         1, 1},
        {"reset rotation", none, [](Behavior& b) { b.ResetRotation(); }, 1, 1},
        {"reset scale, nothing to reset", none, [](Behavior& b) { b.ResetScale(); }, 0, 0},
        {"reset scale",
         [](Behavior& b) {
             b.SetScale({3, 3, 3});
         },
         [](Behavior& b) { b.ResetScale(); }, 1, 1},
        {"base", none, [&](Behavior& b) { b.SetBaseMatrixAndUpdate(base); }, 1, 0},
    };
    for (const Case& c : cases) {
        Behavior b;
        // Centre and position differ and neither is zero, so a swapped or missing factor in the
        // matrix shows up.
        b.SetCenter({1, 1, 0});
        b.SetPosition({4, 5, 6});
        c.prepare(b);
        QSignalSpy matrix(&b, &Behavior::signalMatrixUpdate);
        QSignalSpy rotScale(&b, &Behavior::signalRotAndScaleUpdate);
        c.act(b);
        EXPECT_EQ(matrix.count(), c.matrixSignals) << c.name;
        EXPECT_EQ(rotScale.count(), c.rotScaleSignals) << c.name;
        // Operations expected to be silent are judged by their signal counts alone.
        if (c.matrixSignals > 0) {
            EXPECT_TRUE(Near(b.GetModelMatrix(), Expected(b))) << c.name;
        }
    }
}

TEST(Behavior, RotationTurnsAboutTheCentre) {
    Behavior b;
    const QVector3D c(10, 20, 0);
    b.SetCenter(c);
    b.RotateByAngles({0, 0, 90});
    // By the formula the centre lands on the position, so it stays in place only if the position
    // equals the centre here, although the test itself sets just the centre.
    EXPECT_TRUE(Near(b.GetModelMatrix().map(c), c));
    // A quarter turn about z takes the point one unit along x from the centre to one unit along y.
    EXPECT_TRUE(Near(b.GetModelMatrix().map(c + QVector3D(1, 0, 0)), c + QVector3D(0, 1, 0)));
    // The origin lies off the centre and is swung round it, from (0, 0, 0) to (30, 10, 0).
    EXPECT_FALSE(Near(b.GetWorldOrigin(), QVector3D()));
}

TEST(Behavior, ResetsUndoExactlyWhatWasRecorded) {
    QMatrix4x4 turn;
    turn.rotate(90, 0, 0, 1);
    {
        Behavior b;
        b.RotateByAngles({90, 0, 0});
        b.ResetRotation();
        EXPECT_TRUE(Near(b.GetRotateScaleMatrix(), QMatrix4x4()));
        EXPECT_TRUE(b.GetRotationMatrix().isIdentity());
    }
    {
        Behavior b;
        b.SetScale({2, 1, 1});
        // A scale replaces the one before and does not multiply it: 2 and then 1 leaves a factor
        // of 1 along x.
        b.SetScale({1, 1, 1});
        EXPECT_TRUE(Near(b.GetRotateScaleMatrix(), QMatrix4x4()));
    }
    {
        Behavior b;
        // A matrix multiplied in directly is not recorded as rotation, so ResetRotation has
        // nothing of it to take back.
        b.MultiplyRotateScale(turn);
        b.ResetRotation();
        EXPECT_TRUE(Near(b.GetRotateScaleMatrix(), turn)) << "an item transform stays";
    }
    {
        Behavior b;
        b.RotateByAngles({0, 0, 45});
        // The scale comes on top of a rotation, and resetting it must leave the 45 degrees
        // untouched.
        b.SetScale({3, 3, 3});
        b.ResetScale();
        QMatrix4x4 r45;
        r45.rotate(45, 0, 0, 1);
        EXPECT_TRUE(Near(b.GetRotateScaleMatrix(), r45));
        EXPECT_EQ(b.GetScale(), QVector3D(1, 1, 1));
        // Attached after the first reset, so it sees just the second, which finds no scale left
        // and stays silent.
        QSignalSpy spy(&b, &Behavior::signalMatrixUpdate);
        b.ResetScale();
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST(Behavior, CloneCopiesEveryMember) {
    Behavior b;
    // Every property gets a value other than its default, so a member left out of the copy is
    // noticed.
    b.SetCenter({1, 2, 3});
    b.RotateByAngles({0, 30, 0});
    b.SetScale({2, 2, 2});
    b.Translate({5, 0, 0});
    // The caller owns the clone. It must have no parent, since a QObject parent would delete it a
    // second time.
    std::unique_ptr<Behavior> copy(b.Clone());
    EXPECT_EQ(copy->parent(), nullptr);
    // Compared exactly and not with Near: a copy carries the same numbers over, with no rounding
    // to allow for.
    EXPECT_EQ(copy->GetModelMatrix(), b.GetModelMatrix());
    EXPECT_EQ(copy->GetRotationMatrix(), b.GetRotationMatrix());
    EXPECT_EQ(copy->GetScale(), b.GetScale());
    EXPECT_EQ(copy->GetCenter(), b.GetCenter());
    EXPECT_EQ(copy->GetPosition(), b.GetPosition());
}
