#include "autopoints/PolygonOperations.h"

#include <cmath>

namespace JovSupport {
namespace {

ClipperLib::Path Cleaned(const ClipperLib::Path& contour) {
    ClipperLib::Path out;
    ClipperLib::CleanPolygon(contour, out, kCleanDistance);
    return out;
}

}  // namespace

SplitPaths IntersectPathTree(const ClipperLib::Path& subject, const ClipperLib::Path& clip,
                             ClipperLib::PolyFillType subjectFill,
                             ClipperLib::PolyFillType clipFill) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(subject, ClipperLib::ptSubject, true);
    clipper.AddPath(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, subjectFill, clipFill);
    SplitPaths result;
    for (int i = tree.ChildCount() - 1; i >= 0; --i) {
        const ClipperLib::PolyNode* node = tree.Childs[i];
        ClipperLib::Path contour = Cleaned(node->Contour);
        if (contour.empty()) continue;
        (node->IsHole() ? result.holes : result.outers).push_back(std::move(contour));
    }
    return result;
}

SplitPaths ClipPathTree(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips,
                        ClipperLib::ClipType clipType, ClipperLib::PolyFillType subjectFill,
                        ClipperLib::PolyFillType clipFill) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(clipType, tree, subjectFill, clipFill);
    SplitPaths result;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        ClipperLib::Path contour = Cleaned(node->Contour);
        if (contour.empty()) continue;
        (node->IsHole() ? result.holes : result.outers).push_back(std::move(contour));
    }
    return result;
}

ClipperLib::Paths UnionPaths(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftPositive,
                    ClipperLib::pftPositive);
    for (ClipperLib::Path& path : solution) path = Cleaned(path);
    return solution;
}

ClipperLib::Paths UnionPathWithPaths(const ClipperLib::Path& subject,
                                     const ClipperLib::Paths& clips) {
    return UnionPaths(ClipperLib::Paths{subject}, clips);
}

ClipperLib::Paths OffsetPath(const ClipperLib::Path& path, int delta) {
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    offset.Execute(tree, static_cast<double>(delta));
    ClipperLib::Paths closed;
    ClipperLib::ClosedPathsFromPolyTree(tree, closed);
    ClipperLib::Paths kept;
    for (ClipperLib::Path& contour : closed)
        if (std::fabs(ClipperLib::Area(contour)) > kMinOffsetArea)
            kept.push_back(std::move(contour));
    return kept;
}

}  // namespace JovSupport
