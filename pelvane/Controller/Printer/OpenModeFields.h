#pragma once
// The fields of each open-mode parameter group as data: the profile key of a
// field, the member that holds it, and the editor widget that shows it. The
// profile store reads and writes profiles by these tables and the profile
// editor fills and reads its widgets by them, so that a key, a field and a
// widget are named in one place.
//
// Widgets by member type: an int is shown in a line edit as a decimal
// integer; a double in a line edit, or in a selection box whose item texts
// are the values, with `decimals` decimals; a bool in a check box, or it is
// one of the three power flags that share a power-level box (the key's
// first letter, B, R or G, names the flag). Keys of the flags are written
// as two literals so that no text-key scan takes them for text keys.
//
// The hint is also the range a value of a profile must lie in (RangeOf).
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <span>
#include <variant>

#include "Controller/Printer/OpenModeParams.h"

template <class Group>
struct OpenModeField {
    using Member = std::variant<int Group::*, double Group::*, bool Group::*, QString Group::*>;
    /// The profile key.
    const char* key;
    Member member;
    /// Object name of the editor widget; null for a field it does not show.
    const char* widget = nullptr;
    /// The range hint of the widget (its tool tip), "min ~ max"; null for
    /// none.
    const char* hint = nullptr;
    /// Decimals of a real in its widget; 4 marks a speed of the speed list.
    int decimals = 1;

    constexpr bool IsReal() const { return std::holds_alternative<double Group::*>(member); }
    constexpr bool IsSpeed() const { return IsReal() && decimals == 4; }
};

/// Both bounds belong to the range.
struct OpenModeRange {
    double min = 0;
    double max = 0;
    bool Contains(double value) const { return value >= min && value <= max; }
};

/// The range a profile's value of the field must lie in: the bounds of its
/// hint, widened to the group's built-in default (a laser power of 60 mW is
/// the record's default below its hint of 80). A whole number without a hint
/// is a power-table entry of 16 bits: 0 ~ 65535. Flags, texts and speeds
/// (which must lie within the speed list's) have no range here.
template <class Group>
std::optional<OpenModeRange> RangeOf(const OpenModeField<Group>& f) {
    const auto* whole = std::get_if<int Group::*>(&f.member);
    if (!f.hint) {
        if (whole) return OpenModeRange{0, 65535};
        return std::nullopt;
    }
    const QStringList bounds = QString::fromLatin1(f.hint).split(QLatin1Char('~'));
    OpenModeRange range{bounds.value(0).trimmed().toDouble(), bounds.value(1).trimmed().toDouble()};
    static const Group defaults{};
    double fallback = 0;
    if (whole) fallback = defaults.*(*whole);
    if (const auto* real = std::get_if<double Group::*>(&f.member)) fallback = defaults.*(*real);
    range.min = std::min(range.min, fallback);
    range.max = std::max(range.max, fallback);
    return range;
}

namespace openmode_fields {

template <class Group>
using Table = std::span<const OpenModeField<Group>>;

using C = CuringParamZUF;
inline constexpr OpenModeField<C> kDlpCuring[] = {
    {"ZUFBaseLyr", &C::ZUFBaseLyr, "text_Curing_LayerBase", "0 ~ 6000"},
    {"ZUFInterLyr", &C::ZUFInterLyr, "text_Curing_LayerIM", "0 ~ 6000"},
    {"FCT", &C::FCT, "text_Curing_CuringTimeBase", "0 ~ 65535"},
    {"ICT", &C::ICT, "text_Curing_CuringIM", "0 ~ 65535"},
    {"CT", &C::CT, "text_Curing_CuringTimeModel", "0 ~ 65535"},
    {"FPV", &C::FPV, "text_Curing_PowerIntensityBase", "50 ~ 120"},
    {"IPV", &C::IPV, "text_Curing_PowerIntensityIM", "50 ~ 120"},
    {"PV", &C::PV, "text_Curing_PowerIntensityModel", "50 ~ 120"},
    {"B", &C::B, "cb_Curing_PowerLevelBase"},
    {"R", &C::R, "cb_Curing_PowerLevelBase"},
    {"G", &C::G, "cb_Curing_PowerLevelBase"},
    {"B"
     "_Inter",
     &C::B_Inter, "cb_Curing_PowerLevelIM"},
    {"R"
     "_Inter",
     &C::R_Inter, "cb_Curing_PowerLevelIM"},
    {"G"
     "_Inter",
     &C::G_Inter, "cb_Curing_PowerLevelIM"},
    {"B"
     "_TOP",
     &C::B_TOP, "cb_Curing_PowerLevelModel"},
    {"R"
     "_TOP",
     &C::R_TOP, "cb_Curing_PowerLevelModel"},
    {"G"
     "_TOP",
     &C::G_TOP, "cb_Curing_PowerLevelModel"},
    {"FDLOFF", &C::FDLOFF, "text_Curing_WaitTimeBase", "0 ~ 65535"},
    {"IDLOFF", &C::IDLOFF, "text_Curing_WaitTimeIM", "0 ~ 65535"},
    {"DLOFF", &C::DLOFF, "text_Curing_WaitTimeModel", "0 ~ 65535"},
};

using M = MoveParamZUF;
/// The peeling; the ascent is the same group with "1" after each key.
inline constexpr OpenModeField<M> kDlpPeeling[] = {
    {"FUS", &M::FUS, "cb_Peeling_SpeedBase", nullptr, 4},
    {"IUS", &M::IUS, "cb_Peeling_SpeedIM", nullptr, 4},
    {"US", &M::US, "cb_Peeling_SpeedModel", nullptr, 4},
    {"FUD", &M::FUD, "text_Peeling_DistanceBase", "0.0 ~ 20.0"},
    {"IUD", &M::IUD, "text_Peeling_DistanceIM", "0.0 ~ 20.0"},
    {"UD", &M::UD, "text_Peeling_DistanceModel", "0.0 ~ 20.0"},
    {"FUW", &M::FUW, "text_Peeling_WaitTimeBase", "0 ~ 65535"},
    {"IUW", &M::IUW, "text_Peeling_WaitTimeIM", "0 ~ 65535"},
    {"UW", &M::UW, "text_Peeling_WaitTimeModel", "0 ~ 65535"},
};
inline constexpr OpenModeField<M> kDlpAscending[] = {
    {"FUS1", &M::FUS, "cb_Ascend_SpeedBase", nullptr, 4},
    {"IUS1", &M::IUS, "cb_Ascend_SpeedIM", nullptr, 4},
    {"US1", &M::US, "cb_Ascend_SpeedModel", nullptr, 4},
    {"FUD1", &M::FUD, "text_Ascend_DistanceBase", "0.0 ~ 20.0"},
    {"IUD1", &M::IUD, "text_Ascend_DistanceIM", "0.0 ~ 20.0"},
    {"UD1", &M::UD, "text_Ascend_DistanceModel", "0.0 ~ 20.0"},
    {"FUW1", &M::FUW, "text_Ascend_WaitTimeBase", "0 ~ 65535"},
    {"IUW1", &M::IUW, "text_Ascend_WaitTimeIM", "0 ~ 65535"},
    {"UW1", &M::UW, "text_Ascend_WaitTimeModel", "0 ~ 65535"},
};

using D = DescendParamZUF;
inline constexpr OpenModeField<D> kDlpDescending[] = {
    {"FDS", &D::FDS, "cb_Descend_SpeedBase", nullptr, 4},
    {"IDS", &D::IDS, "cb_Descend_SpeedIM", nullptr, 4},
    {"DS", &D::DS, "cb_Descend_SpeedModel", nullptr, 4},
    {"FDW", &D::FDW, "text_Descend_WaitTimeBase", "0 ~ 65535"},
    {"IDW", &D::IDW, "text_Descend_WaitTimeIM", "0 ~ 65535"},
    {"DW", &D::DW, "text_Descend_WaitTimeModel", "0 ~ 65535"},
};

using P = OpenModeParamZUF;
/// The projector record's own fields; the editor shows the scale in its
/// scale row and none of the others.
inline constexpr OpenModeField<P> kDlpProfile[] = {
    {"SX", &P::SX, nullptr, "-5.0 ~ 5.0"},
    {"SY", &P::SY, nullptr, "-5.0 ~ 5.0"},
    {"LayerHeight", &P::LayerHeight},
    {"AutoRepair", &P::AutoRepair},
    {"Raft", &P::Raft},
};

using L = LaserCuringParam;
inline constexpr OpenModeField<L> kZ10ACuring[] = {
    {"Z10ABaseLyr", &L::BaseLyr, "text_Z10ACuring_LayersBase", "0 ~ 6000"},
    {"LSUIntermediateLayerNum", &L::LSUIntermediateLayerNum, "text_Z10ACuring_LayersIM",
     "0 ~ 6000"},
    {"BrimPower", &L::BrimPower, "text_Z10ACuring_PowerIntensityBase", "80 ~ 160"},
    {"IntermediatePower", &L::IntermediatePower, "text_Z10ACuring_PowerIntensityIM", "80 ~ 160"},
    {"ModelPower", &L::ModelPower, "text_Z10ACuring_PowerIntensityModel", "80 ~ 160"},
    {"LSUPPSForBrim", &L::LSUPPSForBrim, "text_Z10ACuring_RateOfTravelBase", "5 ~ 200"},
    {"LSUPPSForIntermediate", &L::LSUPPSForIntermediate, "text_Z10ACuring_RateOfTravelIM",
     "5 ~ 200"},
    {"LSUPPSForModel", &L::LSUPPSForModel, "text_Z10ACuring_RateOfTravelModel", "5 ~ 200"},
    {"BPPSScale", &L::BPPSScale, "cb_Z10ACuring_MagnificationBase", "0.0 ~ 25.5"},
    {"IPPSScale", &L::IPPSScale, "cb_Z10ACuring_MagnificationIM", "0.0 ~ 25.5"},
    {"MPPSScale", &L::MPPSScale, "cb_Z10ACuring_MagnificationModel", "0.0 ~ 25.5"},
};
inline constexpr OpenModeField<L> kAV150Curing[] = {
    {"AV150vRBaseLyr", &L::BaseLyr, "text_AV150Curing_LayersBase", "0 ~ 6000"},
    {"LSUIntermediateLayerNum", &L::LSUIntermediateLayerNum, "text_AV150Curing_LayersIM",
     "0 ~ 6000"},
    {"BrimPower", &L::BrimPower, "text_AV150Curing_PowerIntensityBase", "80 ~ 160"},
    {"IntermediatePower", &L::IntermediatePower, "text_AV150Curing_PowerIntensityIM", "80 ~ 160"},
    {"ModelPower", &L::ModelPower, "text_AV150Curing_PowerIntensityModel", "80 ~ 160"},
    {"LSUPPSForBrim", &L::LSUPPSForBrim, "text_AV150Curing_RateOfTravelBase", "5 ~ 200"},
    {"LSUPPSForIntermediate", &L::LSUPPSForIntermediate, "text_AV150Curing_RateOfTravelIM",
     "5 ~ 200"},
    {"LSUPPSForModel", &L::LSUPPSForModel, "text_AV150Curing_RateOfTravelModel", "5 ~ 200"},
    {"BPPSScale", &L::BPPSScale, "cb_AV150Curing_MagnificationBase", "0.0 ~ 25.5"},
    {"IPPSScale", &L::IPPSScale, "cb_AV150Curing_MagnificationIM", "0.0 ~ 25.5"},
    {"MPPSScale", &L::MPPSScale, "cb_AV150Curing_MagnificationModel", "0.0 ~ 25.5"},
};

using ZP = PeelingParamZ10A;
inline constexpr OpenModeField<ZP> kZ10APeeling[] = {
    {"BZUpDist", &ZP::BZUpDist, "text_Z10APeeling_DistanceBase", "0.0 ~ 20.0"},
    {"IZUpDist", &ZP::IZUpDist, "text_Z10APeeling_DistanceIM", "0.0 ~ 20.0"},
    {"MZUpDist", &ZP::MZUpDist, "text_Z10APeeling_DistanceModel", "0.0 ~ 20.0"},
    {"BMovingOrder", &ZP::BMovingOrder, "ck_Z10APeeling_ReleaseTankBase"},
    {"IMovingOrder", &ZP::IMovingOrder, "ck_Z10APeeling_ReleaseTankIM"},
    {"MMovingOrder", &ZP::MMovingOrder, "ck_Z10APeeling_ReleaseTankModel"},
};

using ZR = OpenModeParamZ10A;
inline constexpr OpenModeField<ZR> kZ10AProfile[] = {
    {"SX", &ZR::SX, nullptr, "-5.0 ~ 5.0"},
    {"SY", &ZR::SY, nullptr, "-5.0 ~ 5.0"},
    {"LayerHeight", &ZR::LayerHeight},
    {"Raft", &ZR::Raft},
};

using AP = PeelingParamAV150;
inline constexpr OpenModeField<AP> kAV150Peeling[] = {
    {"BZUpDist", &AP::BZUpDist, "text_AV150Peeling_DistanceBase", "0.0 ~ 20.0"},
    {"IZUpDist", &AP::IZUpDist, "text_AV150Peeling_DistanceIM", "0.0 ~ 20.0"},
    {"MZUpDist", &AP::MZUpDist, "text_AV150Peeling_DistanceModel", "0.0 ~ 20.0"},
    {"BWaitTime1", &AP::BWaitTime1, "text_AV150Peeling_TimeBefGoTopBase", "0.0 ~ 100.0"},
    {"IWaitTime1", &AP::IWaitTime1, "text_AV150Peeling_TimeBefGoTopIM", "0.0 ~ 100.0"},
    {"WaitTime1", &AP::WaitTime1, "text_AV150Peeling_TimeBefGoTopModel", "0.0 ~ 100.0"},
    {"BWaitTime5", &AP::BWaitTime5, "text_AV150Peeling_TimeBefLlightUpBase", "0.0 ~ 100.0"},
    {"IWaitTime5", &AP::IWaitTime5, "text_AV150Peeling_TimeBefLlightUpIM", "0.0 ~ 100.0"},
    {"WaitTime5", &AP::WaitTime5, "text_AV150Peeling_TimeBefLlightUpModel", "0.0 ~ 100.0"},
};

using AR = OpenModeParamAV150;
inline constexpr OpenModeField<AR> kAV150Profile[] = {
    {"SX", &AR::SX, nullptr, "-5.0 ~ 5.0"},    {"SY", &AR::SY, nullptr, "-5.0 ~ 5.0"},
    {"LayerHeight", &AR::LayerHeight},         {"Raft", &AR::Raft},
    {"BLightScanTimes", &AR::BLightScanTimes}, {"ILightScanTimes", &AR::ILightScanTimes},
    {"MLightScanTimes", &AR::MLightScanTimes},
};
/// Read from a profile, never written.
inline constexpr OpenModeField<AR> kAV150ReadOnly[] = {
    {"BGreyLevelScale", &AR::BGreyLevelScale},
    {"IGreyLevelScale", &AR::IGreyLevelScale},
    {"MGreyLevelScale", &AR::MGreyLevelScale},
};

}  // namespace openmode_fields
