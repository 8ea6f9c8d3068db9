/*
 * Chooses resin settings by walking the resin library from printer to resin, material code, layer
 * height and quality, each list depending on the choice before it. JobResinData keeps a caller's
 * choice that the library offers and otherwise falls back to DefaultResinData. Each function first
 * selects its printer on the shared wrapper, and none restores the earlier selection. Errors the
 * library throws as C strings are logged here and do not reach the caller.
 */
#include "Jovvxn/DefaultResinData.h"

#include <QDebug>

#include <cmath>

#include "Common/JovResinSettingsWrapper.h"

ResinData DefaultResinData(int printerType, double layerHeightMm) {
    ResinData data;
    data.layerHeight = layerHeightMm;
    data.tankType = 0;
    try {
        JovResinSettingsWrapper& library = JovResinSettingsWrapper::Instance();
        library.Set_printertype(printerType);
        QList<int> resins;
        // This and the later early return hand back the fields set so far, so the wanted height
        // survives when the library has no rows.
        if (library.GetResinMaterialTypes(resins) <= 0 || resins.isEmpty()) return data;
        data.resin = resins.first();
        data.resinIndex = 0;
        QList<int> codes;
        library.GetResinTypes(data.resin, codes);
        if (codes.isEmpty()) return data;
        data.materialCode = codes.first();
        data.materialCodeIndex = 0;
        QList<double> heights;
        library.GetLayerHeightsAll(data.resin, data.materialCode, heights);
        int best = -1;
        for (int i = 0; i < heights.size(); ++i) {
            // Strictly nearer replaces the best, so the first of two equal distances stays. For a
            // wanted 0.06 among 0.025, 0.05 and 0.1 the loop ends on 0.05, index 1.
            if (best < 0 ||
                std::fabs(heights[i] - layerHeightMm) < std::fabs(heights[best] - layerHeightMm))
                best = i;
        }
        if (best >= 0) {
            data.layerHeight = heights[best];
            data.layerHeightIndex = best;
        }
        QList<int> qualities;
        // Asks with the height just picked, not the wanted one, because the qualities are listed
        // per offered height.
        library.GetPrintQuality(data.resin, data.materialCode, data.layerHeight, qualities);
        if (!qualities.isEmpty()) {
            data.quality = qualities.first();
            data.qualityIndex = 0;
        }
    } catch (const char* message) {
        qWarning() << message;
    }
    return data;
}

ResinData JobResinData(int printerType, const ResinData& chosen, double layerHeightMm) {
    try {
        JovResinSettingsWrapper& library = JovResinSettingsWrapper::Instance();
        library.Set_printertype(printerType);
        QList<int> resins, codes;
        QList<double> heights;
        if (library.GetResinMaterialTypes(resins) > 0 && resins.contains(chosen.resin)) {
            library.GetResinTypes(chosen.resin, codes);
            if (codes.contains(chosen.materialCode)) {
                library.GetLayerHeightsAll(chosen.resin, chosen.materialCode, heights);
                // Heights are doubles, so a tolerance stands in for equality. On a match chosen
                // goes back whole, with its own quality and indexes.
                for (double h : heights)
                    if (std::fabs(h - chosen.layerHeight) < 1e-6) return chosen;
            }
        }
    } catch (const char* message) {
        qWarning() << message;
    }
    return DefaultResinData(printerType, layerHeightMm);
}

QList<double> OfferedLayerHeights(int printerType) {
    QList<double> heights;
    try {
        JovResinSettingsWrapper& library = JovResinSettingsWrapper::Instance();
        library.Set_printertype(printerType);
        QList<int> resins, codes;
        if (library.GetResinMaterialTypes(resins) <= 0 || resins.isEmpty()) return heights;
        library.GetResinTypes(resins.first(), codes);
        if (codes.isEmpty()) return heights;
        library.GetLayerHeightsAll(resins.first(), codes.first(), heights);
    } catch (const char* message) {
        qWarning() << message;
    }
    return heights;
}
