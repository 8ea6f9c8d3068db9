// Where models end after the automatic arrangement, the automatic
// orientation, "scale to fit", paste and duplicate, on printers of three
// plate sizes, with real-shaped models several at once, some nearly as large
// as the plate and some scaled down: every model that can lie on the plate
// lies on it (inside the plate, not flagged out of boundary, clear of the
// others, on the platform), and one that is left off has no room there.
//
// With JOV_PLACEMENT_TABLE set, each case prints how far every model ends
// inside (positive) or outside (negative) the plate.
#include <QSizeF>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "BindingTestSupport.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/Scene/SceneSetting.h"
#include "JovFile/AutoRotateWrapper.h"
#include "SceneEditFixture.h"
#include "Setting/PrinterSetting.h"
#include "testing/MeshFixtures.h"

using sceneedit::SceneEditFixture;

namespace {

struct Printer {
    const char* name;
    int type;
    QVector3D volume;
};
const Printer kUltrafine{"Zerin Ultrafine", PRINTER_ZERIN_ULTRAFINE, {64, 40, 120}};
const Printer kLaser{"Zerin 1.0A", PRINTER_ZERIN_1_0A, {128, 128, 200}};
const Printer kArvo120{"Arvo120 vR", PRINTER_ARVO120, {114, 64, 100}};

enum class Shape { Cone, Nut, Screw, LongScrew, Bunny, Torus };

const char* NameOf(Shape shape) {
    switch (shape) {
        case Shape::Cone:
            return "cone";
        case Shape::Nut:
            return "nut";
        case Shape::Screw:
            return "screw";
        case Shape::LongScrew:
            return "long screw";
        case Shape::Bunny:
            return "bunny";
        case Shape::Torus:
            return "torus";
    }
    return "";
}

// The models as their files would hold them, in millimetres: an M3 nut and
// M3 screws of 10 and 30 mm, the others of no particular size.
jov::testing::Soup SoupOf(Shape shape) {
    switch (shape) {
        case Shape::Cone:
            return jov::testing::Cone(10, 12, 64);
        case Shape::Nut:
            return jov::testing::HexNut(5.5f, 2.4f, 1.6f, 4);
        case Shape::Screw:
            return jov::testing::Screw(3, 10, 0.5f, 0.27f, 5.5f, 3, 24);
        case Shape::LongScrew:
            return jov::testing::Screw(3, 30, 0.5f, 0.27f, 5.5f, 3, 24);
        case Shape::Bunny:
            return jov::testing::Bunny(10, 72, 36);
        case Shape::Torus:
            return jov::testing::Torus(10, 4, 48, 24);
    }
    return {};
}

/// A model of a scene and its size. fit is the share of the largest size
/// that fits the printer's volume: 0 keeps the file's size; below 1 the
/// file is imported a quarter larger and scaled down on the scale page; 1
/// is a file too large for the printer whose "scale to fit" question is
/// answered yes; above 1 a file too large whose question is answered no.
struct Model {
    Shape shape;
    double fit;
};

struct Scene {
    const char* name;
    QList<Model> models;
};

// Each scene has one model that comes in too large and is scaled to fit.
const Scene kScenes[] = {
    {"cone nearly as deep as the plate, nut, long screw",
     {{Shape::Cone, 0.88125}, {Shape::Nut, 0}, {Shape::LongScrew, 1}}},
    {"screw, bunny scaled to fit", {{Shape::Screw, 0}, {Shape::Bunny, 1}}},
    {"torus, bunny and cone scaled down, nut, screw, long screw",
     {{Shape::Torus, 0.5},
      {Shape::Bunny, 0.3},
      {Shape::Cone, 0.2},
      {Shape::Nut, 0},
      {Shape::Screw, 0},
      {Shape::LongScrew, 1}}},
    {"torus too large, nut, cone, bunny",
     {{Shape::Torus, 1.3}, {Shape::Nut, 0}, {Shape::Cone, 0.35}, {Shape::Bunny, 1}}},
};

enum class Operation { Arrange, Orient, ScaleToFit, Paste, Duplicate };

const char* NameOf(Operation op) {
    switch (op) {
        case Operation::Arrange:
            return "arrange";
        case Operation::Orient:
            return "orient";
        case Operation::ScaleToFit:
            return "scale to fit";
        case Operation::Paste:
            return "paste";
        case Operation::Duplicate:
            return "duplicate";
    }
    return "";
}

/// How far the footprint lies inside the plate: the least distance from
/// one of its sides to the plate's edge, negative when it reaches over.
double Inside(const QRectF& f, const QSizeF& plate) {
    return std::min({f.left(), f.top(), plate.width() - f.right(), plate.height() - f.bottom()});
}

/// Whether the plate has a spot for a footprint of size keeping the
/// placer's 1 mm from each of others: a search on a 0.25 mm grid.
bool HasRoom(const QSizeF& size, const QList<QRectF>& others, const QSizeF& plate) {
    constexpr double kStep = 0.25, kGap = 1.0;
    if (size.width() > plate.width() + 1e-3 || size.height() > plate.height() + 1e-3) return false;
    auto positions = [](double room) {
        QList<double> at;
        for (double p = 0; p < room; p += kStep) at << p;
        at << std::max(room, 0.0);
        return at;
    };
    for (const double y : positions(plate.height() - size.height())) {
        for (const double x : positions(plate.width() - size.width())) {
            const QRectF spot(QPointF(x, y), size);
            bool free = true;
            for (const QRectF& other : others) {
                if (FootprintsOverlap(spot, other.adjusted(-kGap, -kGap, kGap, kGap))) {
                    free = false;
                    break;
                }
            }
            if (free) return true;
        }
    }
    return false;
}

struct ScenePlacement : SceneEditFixture {
    PlatformRecord savedPlatform;
    int savedType = PRINTER_NONE;

    void SetUp() override {
        SceneEditFixture::SetUp();
        savedPlatform = *SceneSetting::Instance()->GetPlatform();
        savedType = PrinterSetting::Instance().GetPrinterType();
        AutoRotateWrapper::Instance().SetLibraryPath(TestLibraryPath("orientkit"));
    }
    void TearDown() override {
        scene->ResetScene();
        SceneSetting::Instance()->SetPlatformSize(savedPlatform.width, savedPlatform.depth,
                                                  savedPlatform.height);
        PrinterSetting::Instance().SetPrinterType(savedType);
        scene->EnsureSceneInitialized();
        SceneEditFixture::TearDown();
    }

    /// An empty scene for the printer, as choosing it in the program makes.
    void UsePrinter(const Printer& printer) {
        scene->ResetScene();
        SceneSetting::Instance()->SetPlatformSize(printer.volume.x(), printer.volume.y(),
                                                  printer.volume.z());
        PrinterSetting::Instance().SetPrinterType(printer.type);
        scene->EnsureSceneInitialized();
        undo->Clear(false);
    }

    QSizeF Plate() const {
        return QSizeF(SceneSetting::Instance()->PlatformWidth(),
                      SceneSetting::Instance()->PlatformDepth());
    }

    /// Imports the model as a file of its size: placed by the import, the
    /// size question answered, scaled down on the scale page when asked.
    ModelObject* Import(const Model& m) {
        jov::testing::Soup soup = SoupOf(m.shape);
        QVector<float> triangles(soup.corners.begin(), soup.corners.end());
        if (m.fit > 0) {
            QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
            for (int i = 0; i < triangles.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], triangles[i]);
                hi[i % 3] = std::max(hi[i % 3], triangles[i]);
            }
            const QVector3D size = hi - lo;
            const SceneSetting* setting = SceneSetting::Instance();
            const double fits =
                std::min({setting->PlatformWidth() / size.x(), setting->PlatformDepth() / size.y(),
                          setting->PlatformHeight() / size.z()});
            const double factor = m.fit == 1  ? 3 * fits
                                  : m.fit < 1 ? m.fit * fits / 0.8
                                              : m.fit * fits;
            for (float& v : triangles) v = float(v * factor);
        }
        QString id;
        scene->ClearSelection();
        scene->AddMesh(triangles, QString(NameOf(m.shape)) + ".stl", id, false, 1);
        auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
        names[model] = NameOf(m.shape);
        asker.answer = m.fit == 1 ? UserAsker::YES : UserAsker::NO;
        scene->CheckImportedSize();
        if (m.fit > 0 && m.fit < 1) {
            Select({model});
            scene->Scale(1, 1, 1, PRESS);
            scene->Scale(0.8, 0.8, 0.8, MOVING);
            scene->Scale(0.8, 0.8, 0.8, RELEASE);
        }
        return model;
    }

    /// Runs the operation on the scene's models as a user would.
    void Run(const Scene& s, Operation op) {
        QList<ModelObject*> imported;
        for (const Model& m : s.models) {
            if (op != Operation::ScaleToFit || m.fit != 1) imported << Import(m);
        }
        scene->AutoPosition();
        switch (op) {
            case Operation::Arrange:
                break;
            case Operation::Orient:
                Select(imported);
                scene->AutoRotate();
                break;
            case Operation::ScaleToFit:
                for (const Model& m : s.models) {
                    if (m.fit == 1) Import(m);
                }
                break;
            case Operation::Paste:
                Select(imported);
                scene->Copy();
                scene->Paste();
                // A copy shares its model's mesh.
                for (ModelObject* copy : scene->GetModelObjects(true)) {
                    if (names.contains(copy)) continue;
                    for (ModelObject* m : imported) {
                        if (MeshOf(m) == MeshOf(copy)) names[copy] = names[m] + " copy";
                    }
                }
                break;
            case Operation::Duplicate:
                for (ModelObject* m : imported)
                    names[scene->DuplicateModel(m->GetId(), false)] = names[m] + " copy";
                break;
        }
        scene->CheckBoundary();
    }

    /// Every model on the plate, or with no room there; with apart, the
    /// ones on it clear of each other (also after a turn, which moves a
    /// model that reaches over a neighbour to a free spot).
    void Check(const char* what, bool apart) {
        const QSizeF plate = Plate();
        const QList<ModelObject*> models = scene->GetModelObjects(true);
        QList<QRectF> onPlate;
        for (ModelObject* m : models) {
            const QRectF f = m->GetBoundingBox().ToRectF();
            if (!m->IsOutOfBoundary()) onPlate << f;
        }
        QString table;
        for (ModelObject* m : models) {
            const BoundingBox box = m->GetBoundingBox();
            const QRectF f = box.ToRectF();
            const double inside = Inside(f, plate);
            table += QString("  %1 %2").arg(names.value(m)).arg(inside, 0, 'f', 2);
            if (inside > -SceneManager::kBoundaryTolerance) {
                EXPECT_FALSE(m->IsOutOfBoundary()) << what << ": " << names.value(m).toStdString();
                EXPECT_NEAR(box.GetMin().z(), 0.0f, 1e-4f)
                    << what << ": " << names.value(m).toStdString();
                continue;
            }
            EXPECT_TRUE(m->IsOutOfBoundary()) << what << ": " << names.value(m).toStdString();
            EXPECT_FALSE(HasRoom(f.size(), onPlate, plate))
                << what << ": " << names.value(m).toStdString() << " is left " << -inside
                << " mm off the plate, which has room for it";
        }
        if (apart) {
            for (int i = 0; i < onPlate.size(); ++i) {
                for (int j = i + 1; j < onPlate.size(); ++j) {
                    EXPECT_FALSE(FootprintsOverlap(onPlate[i], onPlate[j]))
                        << what << ": models on the plate overlap";
                }
            }
        }
        if (std::getenv("JOV_PLACEMENT_TABLE"))
            std::printf("%s:%s\n", what, table.toUtf8().constData());
    }

    static const MeshData* MeshOf(const ModelObject* m) {
        return ObjectIdList::Find(ModelDataRegistry(), m->GetId())->GetMesh();
    }

    QHash<ModelObject*, QString> names;
};

}  // namespace

TEST_F(ScenePlacement, EveryModelThatCanLieOnThePlateEndsOnIt) {
    for (const Printer& printer : {kUltrafine, kLaser, kArvo120}) {
        for (const Scene& s : kScenes) {
            for (const Operation op : {Operation::Arrange, Operation::Orient, Operation::ScaleToFit,
                                       Operation::Paste, Operation::Duplicate}) {
                UsePrinter(printer);
                names.clear();
                Run(s, op);
                const std::string what =
                    std::string(printer.name) + ", " + s.name + ", " + NameOf(op);
                Check(what.c_str(), true);
            }
        }
    }
}

/// The clearance between two footprints: how far apart they are along the
/// axis that separates them most (negative when they overlap).
double Clearance(const QRectF& a, const QRectF& b) {
    const double dx = std::max(b.left() - a.right(), a.left() - b.right());
    const double dy = std::max(b.top() - a.bottom(), a.top() - b.bottom());
    return std::max(dx, dy);
}

TEST_F(ScenePlacement, TheArrangementKeepsThePlacersGapBetweenModels) {
    // Two 30 mm cubes on the Ultrafine's 64 x 40 plate leave 4 mm; the
    // scenes of real-shaped models on each printer; a model as large as the
    // plate is still packed onto it.
    constexpr double kGap = 1.0;
    double smallest = std::numeric_limits<double>::max();
    std::string smallestCase;
    const auto check = [&](const std::string& what) {
        QList<ModelObject*> onPlate;
        for (ModelObject* m : scene->GetModelObjects(true))
            if (!m->IsOutOfBoundary()) onPlate << m;
        for (int i = 0; i < onPlate.size(); ++i) {
            for (int j = i + 1; j < onPlate.size(); ++j) {
                const double clearance = Clearance(onPlate[i]->GetBoundingBox().ToRectF(),
                                                   onPlate[j]->GetBoundingBox().ToRectF());
                EXPECT_GE(clearance, kGap - 1e-3)
                    << what << ": " << names.value(onPlate[i]).toStdString() << " and "
                    << names.value(onPlate[j]).toStdString();
                if (clearance < smallest) {
                    smallest = clearance;
                    smallestCase = what;
                }
            }
        }
    };
    UsePrinter(kUltrafine);
    for (int i = 0; i < 2; ++i) {
        QString id;
        scene->AddMesh(sceneedit::CubeSoup(30, 30, 30), "cube.stl", id, false, 1);
        names[static_cast<ModelObject*>(scene->Objects().FindById(id))] = "cube";
    }
    scene->AutoPosition();
    scene->CheckBoundary();
    for (ModelObject* m : scene->GetModelObjects(true))
        EXPECT_FALSE(m->IsOutOfBoundary()) << "two cubes on the Ultrafine";
    check("two cubes on the Ultrafine");
    std::printf("smallest gap after the arrangement of two cubes: %.3f mm\n", smallest);
    smallest = std::numeric_limits<double>::max();
    for (const Printer& printer : {kUltrafine, kLaser, kArvo120}) {
        for (const Scene& s : kScenes) {
            UsePrinter(printer);
            names.clear();
            Run(s, Operation::Arrange);
            check(std::string(printer.name) + ", " + s.name);
        }
    }
    std::printf("smallest gap after the arrangement of the real-shaped scenes: %.3f mm (%s)\n",
                smallest, smallestCase.c_str());
    // Two models as large as the plate: the first packed lies on it
    // exactly, the other beside it.
    UsePrinter(kLaser);
    QList<ModelObject*> large;
    for (int i = 0; i < 2; ++i) {
        QString id;
        scene->AddMesh(sceneedit::CubeSoup(128, 128, 10), "plate.stl", id, false, 1);
        large << static_cast<ModelObject*>(scene->Objects().FindById(id));
    }
    scene->AutoPosition();
    scene->CheckBoundary();
    int onPlate = 0;
    for (ModelObject* m : large) {
        if (m->IsOutOfBoundary()) continue;
        ++onPlate;
        const QRectF f = m->GetBoundingBox().ToRectF();
        EXPECT_NEAR(f.left(), 0.0, 1e-3);
        EXPECT_NEAR(f.top(), 0.0, 1e-3);
    }
    EXPECT_EQ(onPlate, 1) << "a model as large as the plate is packed onto it";
}

TEST_F(ScenePlacement, TheUltrafinesArrangementPutsWhatFitsSideBySide) {
    // A cone of 35.25 x 35.25 mm and an M3 nut; a bunny scaled to fit and
    // an M3 screw: side by side, each pair within the plate's 40 mm depth.
    const struct {
        QList<Model> models;
        const char* what;
    } cases[] = {
        {{{Shape::Cone, 0.88125}, {Shape::Nut, 0}}, "cone and nut"},
        {{{Shape::Bunny, 1}, {Shape::Screw, 0}}, "bunny and screw"},
    };
    for (const auto& c : cases) {
        UsePrinter(kUltrafine);
        QList<ModelObject*> models;
        for (const Model& m : c.models) models << Import(m);
        ASSERT_NEAR(models[0]->GetBoundingBox().SizeX(), c.models[0].fit == 1 ? 53.5 : 35.25, 0.5)
            << c.what;
        scene->AutoPosition();
        const QRectF a = models[0]->GetBoundingBox().ToRectF();
        const QRectF b = models[1]->GetBoundingBox().ToRectF();
        EXPECT_TRUE(a.right() <= b.left() || b.right() <= a.left()) << c.what << ": side by side";
        for (const QRectF& f : {a, b}) EXPECT_GE(Inside(f, Plate()), 0.0) << c.what;
        EXPECT_FALSE(models[0]->IsOutOfBoundary()) << c.what;
        EXPECT_FALSE(models[1]->IsOutOfBoundary()) << c.what;
    }
}

TEST_F(ScenePlacement, OrientationTurnsAModelAboutTheMiddleOfItsBoxAndSetsItOnThePlate) {
    // Models moved to a spot, some scaled first, oriented, and the
    // orientation undone and redone and made again: the middle of the box
    // stays over the spot and the model stands on the plate.
    const struct {
        Printer printer;
        Model model;
        QPointF spot;
    } cases[] = {
        {kLaser, {Shape::Bunny, 0.2}, {20, 20}},       {kLaser, {Shape::Bunny, 0}, {70, 40}},
        {kLaser, {Shape::Torus, 0.3}, {90, 90}},       {kUltrafine, {Shape::Bunny, 0.5}, {32, 20}},
        {kUltrafine, {Shape::LongScrew, 0}, {32, 22}}, {kUltrafine, {Shape::Cone, 0.6}, {40, 20}},
        {kArvo120, {Shape::Bunny, 0.45}, {80, 30}},
    };
    for (const auto& c : cases) {
        UsePrinter(c.printer);
        ModelObject* model = Import(c.model);
        const char* what = NameOf(c.model.shape);
        // A tilt first, as a model may come, so that there is something to
        // turn back.
        Select({model});
        scene->Rotation(0, 0, 0, PRESS);
        scene->Rotation(35, -20, 10, MOVING);
        scene->Rotation(0, 0, 0, RELEASE);
        const QVector3D c0 = model->GetBoundingBox().GetCenter();
        model->Translate(QVector3D(float(c.spot.x()) - c0.x(), float(c.spot.y()) - c0.y(), 0));
        scene->CheckBoundary();
        ASSERT_FALSE(model->IsOutOfBoundary()) << what;
        auto expectOverTheSpot = [&](const char* when) {
            const BoundingBox box = model->GetBoundingBox();
            EXPECT_NEAR(box.GetCenter().x(), c.spot.x(), 1e-3) << what << ", " << when;
            EXPECT_NEAR(box.GetCenter().y(), c.spot.y(), 1e-3) << what << ", " << when;
            EXPECT_NEAR(box.GetMin().z(), 0.0f, 1e-5f) << what << ", " << when;
            EXPECT_FALSE(model->IsOutOfBoundary()) << what << ", " << when;
        };
        const int records = undo->MainStack()->count();
        scene->AutoRotate();
        ASSERT_EQ(undo->MainStack()->count(), records + 1) << what << ": turned";
        expectOverTheSpot("oriented");
        for (int round = 0; round < 2; ++round) {
            scene->Undo();
            scene->Redo();
            scene->Undo();
            scene->Undo();
            scene->Redo();
            scene->Redo();
            expectOverTheSpot("after undo and redo");
            scene->AutoRotate();
            expectOverTheSpot("oriented again");
        }
    }
}

TEST_F(ScenePlacement, AModelTurnedOverThePlatesEdgeMovesTheLeastWayBackOrToAFreeSpot) {
    // A long screw standing at the plate's edge is laid down by the
    // orientation; turned where it stood it would reach over the edge.
    UsePrinter(kUltrafine);
    ModelObject* screw = Import({Shape::LongScrew, 0});
    const QRectF plate(QPointF(0, 0), Plate());
    auto standAt = [&](ModelObject* m, double right, double y) {
        const BoundingBox box = m->GetBoundingBox();
        m->Translate(QVector3D(float(right) - box.GetMax().x(), float(y) - box.GetCenter().y(), 0));
    };
    standAt(screw, plate.right() - 0.5, 20);
    Select({screw});
    scene->AutoRotate();
    const QRectF laid = screw->GetBoundingBox().ToRectF();
    ASSERT_GT(laid.width(), 20.0) << "laid down along x";
    EXPECT_FALSE(screw->IsOutOfBoundary());
    EXPECT_NEAR(laid.right(), plate.right(), 1e-3) << "moved back just far enough";
    EXPECT_NEAR(laid.center().y(), 20.0, 1e-3);

    // With a nut where that would put it, it goes to a free spot instead.
    undo->Undo(false);
    ModelObject* nut = Import({Shape::Nut, 0});
    standAt(nut, plate.right() - 1, 20);
    standAt(screw, plate.right() - 0.5, 33);
    Select({screw});
    scene->AutoRotate();
    const QRectF free = screw->GetBoundingBox().ToRectF();
    EXPECT_FALSE(screw->IsOutOfBoundary());
    // A spot at the plate's edge is reached through float transforms.
    EXPECT_GE(Inside(free, Plate()), -1e-4);
    EXPECT_FALSE(FootprintsOverlap(free, nut->GetBoundingBox().ToRectF()));
}

TEST_F(ScenePlacement, AModelScaledOnImportIsPlacedAsANewModelIs) {
    // Next to a model at the plate's left edge, a file too large for the
    // plate, or given in inches, lands on a free spot once scaled.
    const struct {
        Model model;
        double factor;  // of the file's size
        int answer;
        const char* what;
    } cases[] = {
        {{Shape::LongScrew, 0}, 10, UserAsker::YES, "too large, scaled to fit"},
        {{Shape::Bunny, 0}, 0.07, UserAsker::YES, "in inches"},
    };
    for (const auto& c : cases) {
        UsePrinter(kUltrafine);
        ModelObject* nut = Import({Shape::Nut, 0});
        nut->Translate(QVector3D(1 - nut->GetBoundingBox().GetMin().x(), 0, 0));
        jov::testing::Soup soup = SoupOf(c.model.shape);
        for (float& v : soup.corners) v = float(v * c.factor);
        QString id;
        scene->ClearSelection();
        scene->AddMesh(QVector<float>(soup.corners.begin(), soup.corners.end()), "big.stl", id,
                       false, 1);
        auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
        asker.messages.clear();
        asker.answer = c.answer;
        scene->CheckImportedSize();
        ASSERT_EQ(asker.messages.size(), 1) << c.what;
        const QRectF f = model->GetBoundingBox().ToRectF();
        EXPECT_GE(Inside(f, Plate()), 0.0) << c.what;
        EXPECT_FALSE(model->IsOutOfBoundary()) << c.what;
        EXPECT_NEAR(model->GetBoundingBox().GetMin().z(), 0.0f, 1e-4f) << c.what;
        EXPECT_FALSE(FootprintsOverlap(f, nut->GetBoundingBox().ToRectF())) << c.what;
        EXPECT_EQ(undo->MainStack()->count(), 0) << c.what << ": not recorded";
    }
}
