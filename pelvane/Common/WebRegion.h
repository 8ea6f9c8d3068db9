#pragma once
#include <QString>

/// The region part of the web service requests for a language index (its
/// row of Common/Languages.h); the system setting "RegionName" for the
/// languages that take it (English) and any index outside the table.
QString GetWebRegionCode(int languageIndex);
