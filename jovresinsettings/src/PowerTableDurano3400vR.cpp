// Built-in rows of the Durano3400 vR.
// Calibration data: one row per key, in build order.
#include "CatalogueIds.h"
#include "PowerTables.h"

namespace JovResin {
namespace {

using namespace Code;
using namespace Resin;
constexpr int kStd = Quality::Standard;
constexpr int kFine = Quality::Fine;

// The rows cover four layer heights at each of two qualities, 4 x 2 = 8, all with variant 0.
// Within a quality they differ in one place: values[5] is 65, but 80 at 0.025 mm.
constexpr PowerRowData<17> kRows[] = {
    {A1, L_CLEAR, 0.2, kStd, 0, {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.1, kStd, 0, {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.05, kStd, 0, {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.025, kStd, 0, {0, 0, 2, 30, 0, 80, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.2, kFine, 0, {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.1, kFine, 0, {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.05, kFine, 0, {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
    {A1, L_CLEAR, 0.025, kFine, 0, {0, 0, 2, 30, 0, 80, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10}},
};

}  // namespace

void PowerTableDurano3400vR::Build() {
    // The 17 is spelled out because N cannot be deduced when a plain array is passed to a
    // std::span parameter; it must equal the length in kRows.
    AddRows<17>(kRows);
}

}  // namespace JovResin
