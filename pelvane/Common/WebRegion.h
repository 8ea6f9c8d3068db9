#pragma once
#include <QString>

/// The region part of the web service requests for a language index; the
/// system setting "RegionName" for English and any unlisted index.
QString GetWebRegionCode(int languageIndex);
