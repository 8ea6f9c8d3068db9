#pragma once
// Reads the SVG layer files that the slicer writes, one per model, shifts
// each model by its origin on the platform and merges the layers of all
// models by position. Built and filled on the pipeline's worker thread, then
// only read; no lock.
//
// The layer file: every "g" element, at any depth, is one layer with the
// attributes "id" ("layer" and its number), "z" (mm), "FP" (peel class),
// "TotalArea" and "LargestArea"; each child element is one outline with
// "points" ("x,y x,y ...", mm) and "style" ("fill: white" for a solid
// outline, anything else a hole). Missing or non-numeric values read as 0.
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <atomic>
#include <vector>

class PolygonsToPixelConvertor;
class QDomElement;

struct SvgPolygon {
    QVector<QPointF> points;  ///< mm on the platform
    QString fill;             ///< "white" solid, "black" hole
};

struct SvgLayer {
    int peelClass = 0;
    float largestArea = 0.0f;
    float totalArea = 0.0f;
    QString id;
    QList<SvgPolygon> polygons;
    /// Where the polygons of each model after the first begin (merged
    /// layers only): a model's holes are its own, never another model's.
    QVector<int> modelStarts;
};

/// One row of the smart-peeling thresholds.
struct PeelingThreshold {
    int maxWidth = 0;
    int maxSingleArea = 0;
    int maxTotalArea = 0;
};

class SvgFileParser {
  public:
    SvgFileParser() = default;
    ~SvgFileParser();
    SvgFileParser(const SvgFileParser&) = delete;
    SvgFileParser& operator=(const SvgFileParser&) = delete;

    /// Appends the origins, one per file handed to Parse, in the same order.
    void SetModelOrigins(const QList<QVector3D>& origins) { modelOrigins.append(origins); }
    /// Tenths of a millimetre above the first layer that low-resolution
    /// jobs thin to whole tenths.
    void SetLowResolutionLimit(int limit) { lowResolutionLimit = limit; }
    /// Threads that read the layers of a file side by side (1 unless set):
    /// a file that is the plain sequence of layer groups the slicer writes
    /// is cut at its groups, which are read in parallel; any other file is
    /// read whole. Either way the layers are the same.
    void SetThreadCount(int count) { threadCount = count; }
    /// Whether Parse may leave the outlines in their files (false unless
    /// set): where every file is the plain sequence of layer groups, only
    /// each layer's attributes and the place of its groups are kept, the
    /// files stay open and OutlinesOf reads a layer's outlines when asked.
    /// The layers' polygons are then empty; OutlinesInFiles tells.
    void SetOutlinesLeftInFiles(bool left) { leaveOutlines = left; }

    /// Reads every file; false at the first that is missing, unreadable,
    /// malformed or has no origin (the layers merged before it stay).
    bool Parse(const QStringList& paths, bool isLowResolution);
    /// Rewrites every layer's peel class against the thresholds.
    void ClassifyPeeling(const QList<PeelingThreshold>& thresholds);

    /// True when the last Parse left the outlines in their files.
    bool OutlinesInFiles() const { return !places.empty(); }
    /// Whether any layer holds an outline.
    bool HasOutlines() const;
    /// The layer's outlines and where each model after the first begins (as
    /// SvgLayer holds them); safe on several threads at once. False, with
    /// none, when a file no longer reads as it did; ReadFailed then tells.
    bool OutlinesOf(int layer, QList<SvgPolygon>& polygons, QVector<int>& modelStarts) const;
    bool ReadFailed() const { return readFailed.load(std::memory_order_relaxed); }

    int GetLayerCount() const { return int(layers.size()); }
    int GetPeelClass(int layer) const;
    float GetLargestArea(int layer) const;
    float GetTotalArea(int layer) const;
    /// A copy of the layer's outlines, converted to pixels when a convertor
    /// is given; empty beyond the last layer.
    QList<SvgPolygon> GetLayerPolygons(int layer, PolygonsToPixelConvertor* convertor) const;
    const QList<SvgLayer>& GetLayers() const { return layers; }
    QList<SvgLayer>& GetLayers() { return layers; }

    /// One file into output; false when it cannot be read.
    bool ParseFile(const QString& path, double originX, double originY, bool isLowResolution,
                   QList<SvgLayer>& output) const;
    /// Low-resolution filter of one layer element; "layer0" sets the
    /// reference height (units of 0.0001 mm).
    bool IsSkippedLayer(const QDomElement& element, int& referenceHeight) const;

  private:
    /// Where one file's group of a layer lies in it.
    struct GroupPlace {
        int file = 0;
        qint64 offset = 0;
        int length = 0;
    };
    struct OpenFile {
        int descriptor = -1;
        double originX = 0.0;
        double originY = 0.0;
    };

    bool HasLayer(int layer) const { return layer >= 0 && layer < layers.size(); }
    bool IsSkippedLayer(const QString& id, const QString& z, int& referenceHeight) const;
    bool ParseGroups(const QByteArray& text, double originX, double originY, bool isLowResolution,
                     QList<SvgLayer>& output) const;
    /// Appends the layers of the groups at ranges of text; the low-resolution
    /// reference height carries over from the groups before. With kept, the
    /// ranges and outline counts of the layers appended, whose polygons are
    /// then left out (and groups only the document reader reads fail).
    bool ReadGroups(const QByteArray& text, const std::vector<std::pair<int, int>>& ranges,
                    double originX, double originY, bool isLowResolution, int& referenceHeight,
                    QList<SvgLayer>& output, std::vector<std::pair<int, int>>* kept = nullptr,
                    std::vector<int>* outlineCounts = nullptr) const;
    /// Parse with the outlines left in the files; false, with nothing kept,
    /// where a file is not the plain sequence of groups.
    bool ParseLeavingOutlines(const QStringList& paths, bool isLowResolution);
    void CloseFiles();

    QList<SvgLayer> layers;
    /// Per layer, its groups in the files (outlines left in files only).
    std::vector<std::vector<GroupPlace>> places;
    std::vector<bool> layerHasOutlines;
    std::vector<OpenFile> files;
    mutable std::atomic<bool> readFailed{false};
    bool leaveOutlines = false;
    int lowResolutionLimit = 100;
    QList<QVector3D> modelOrigins;
    int threadCount = 1;
};
