// Single-linkage clustering of the support feet for plates of 149 or less.
#include <algorithm>
#include <cmath>

#include "base/SupportMeshsBed.h"
#include "core/DebugLog.h"

namespace JovSupport {

void SupportMeshsBed::setSupIntoClusters() {
    const double dx = modelBox[3] - modelBox[0];
    const double dy = modelBox[4] - modelBox[1];
    const double reach = std::max(std::max(dx, dy) / 10.0, 9.8534271);
    clusterRadius =
        std::isfinite(reach) && reach < 1e9 ? static_cast<int>(std::ceil(reach) + 3.0) : 1000000000;
    const float radius = static_cast<float>(clusterRadius);

    std::vector<Vector2> remaining = supPoints;
    while (!remaining.empty()) {
        cluster.clear();
        cluster.push_back(remaining.front());  // the seed stays in the remaining list
        // Growth from the newest foot back to the seed; the first remaining
        // foot closer than the radius to a member joins, and the scan starts
        // again at the new member. A member that found nothing once never
        // finds anything later (the remaining list only shrinks), so it is
        // not scanned again: the same order at a fraction of the passes.
        std::vector<char> exhausted(1, 0);
        bool grown = true;
        while (grown) {
            grown = false;
            for (std::size_t i = cluster.size(); i-- > 0 && !grown;) {
                if (exhausted[i]) continue;
                const Vector2 c = cluster[i];
                for (std::size_t k = 0; k < remaining.size(); ++k) {
                    const float ddx = c.x - remaining[k].x, ddy = c.y - remaining[k].y;
                    const float d = std::sqrt(ddx * ddx + ddy * ddy);
                    if (radius > std::fabs(d)) {
                        cluster.push_back(remaining[k]);
                        exhausted.push_back(0);
                        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(k));
                        grown = true;
                        break;
                    }
                }
                if (!grown) exhausted[i] = 1;
            }
        }
        clusters.push_back(cluster);
    }
    DebugLog("JovSupport::SupportMeshsBed::setSupIntoClusters===> xClusteringOfSupPointsSize: %d",
             static_cast<int>(clusters.size()));
}

}  // namespace JovSupport
