#pragma once
// The open-mode profile records of the four printer families and their
// parameter groups. Each field is stored in the profile under the key of its
// name (the laser base-layer count under "Z10ABaseLyr" or "AV150vRBaseLyr").
// Layer groups: F/B base, I intermediate, none/M model. A record made
// without arguments holds the defaults of a new profile.
#include <QString>

/// Exposure of a projector layer group set (times and waits in ms).
struct CuringParamZUF {
    int ZUFBaseLyr = 8;
    int ZUFInterLyr = 0;
    int FCT = 19000;
    int ICT = 900;
    int CT = 900;
    int FPV = 60;
    int IPV = 70;
    int PV = 70;
    bool B = true;
    bool R = false;
    bool G = false;
    bool B_Inter = true;
    bool R_Inter = false;
    bool G_Inter = false;
    bool B_TOP = true;
    bool R_TOP = false;
    bool G_TOP = false;
    int FDLOFF = 0;
    int IDLOFF = 0;
    int DLOFF = 0;
};

/// A projector platform move: speeds (mm/s), distances (mm), waits (ms).
/// Stored without a suffix for the peeling, with "1" for the ascent.
struct MoveParamZUF {
    double FUS = 0.25;
    double IUS = 0.5;
    double US = 0.5;
    double FUD = 5.0;
    double IUD = 3.0;
    double UD = 3.0;
    int FUW = 20000;
    int IUW = 0;
    int UW = 0;
};

/// The ascent: a move whose new values differ from the peeling's.
struct DlpAscendingValues : MoveParamZUF {
    DlpAscendingValues() : MoveParamZUF{0.25, 0.5, 0.5, 0.0, 0.0, 0.0, 0, 0, 0} {}
    DlpAscendingValues(const MoveParamZUF& move) : MoveParamZUF(move) {}
};

struct DescendParamZUF {
    double FDS = 0.25;
    double IDS = 0.5;
    double DS = 0.5;
    int FDW = 10000;
    int IDW = 2000;
    int DW = 2000;
};

/// Printer types 4, 6 and 8, and the base of the Arvo120 record.
struct OpenModeParamZUF {
    QString ModelCode;
    CuringParamZUF curing;
    MoveParamZUF peeling;
    DlpAscendingValues ascending;
    DescendParamZUF descending;
    double SX = 0.0;
    double SY = 0.0;
    QString LayerHeight;
    bool AutoRepair = false;
    int Raft = 0;
};

struct OpenModeParamAV120 : OpenModeParamZUF {
    /// 0 off, 1 on.
    int SmoothMode = 0;
    /// Ten-thousandths; not stored in the profile.
    int XScale = 10000;
    int YScale = 10000;
    /// 0 the "ZQF" tank, 1 the "TF" tank.
    int TankType = 0;
};

/// Laser curing of the Zerin 1.0A and the Arvo150.
struct LaserCuringParam {
    int BaseLyr = 9;
    int LSUIntermediateLayerNum = 9;
    int BrimPower = 60;
    int IntermediatePower = 60;
    int ModelPower = 60;
    int LSUPPSForBrim = 30;
    int LSUPPSForIntermediate = 30;
    int LSUPPSForModel = 30;
    double BPPSScale = 1.0;
    double IPPSScale = 1.0;
    double MPPSScale = 1.0;
};

struct PeelingParamZ10A {
    int BZUpDist = 0;
    int IZUpDist = 0;
    int MZUpDist = 0;
    bool BMovingOrder = true;
    bool IMovingOrder = true;
    bool MMovingOrder = true;
};

struct PeelingParamAV150 {
    double BZUpDist = 0.0;
    double IZUpDist = 0.0;
    double MZUpDist = 0.0;
    double BWaitTime1 = 0.0;
    double IWaitTime1 = 0.0;
    double WaitTime1 = 0.0;
    double BWaitTime5 = 0.0;
    double IWaitTime5 = 0.0;
    double WaitTime5 = 0.0;
};

struct OpenModeParamZ10A {
    QString ModelCode;
    LaserCuringParam curing;
    PeelingParamZ10A peeling;
    double SX = 0.0;
    double SY = 0.0;
    QString LayerHeight;
    int Raft = 0;
};

struct OpenModeParamAV150 {
    QString ModelCode;
    LaserCuringParam curing;
    PeelingParamAV150 peeling;
    double SX = 0.0;
    double SY = 0.0;
    QString LayerHeight;
    int Raft = 0;
    int BLightScanTimes = 0;
    int ILightScanTimes = 0;
    int MLightScanTimes = 0;
    int BGreyLevelScale = 0;
    int IGreyLevelScale = 0;
    int MGreyLevelScale = 0;
};

// The names the profile editor uses for the same records.
using DlpCuringValues = CuringParamZUF;
using DlpPeelingValues = MoveParamZUF;
using DlpDescendingValues = DescendParamZUF;
using DlpProfile = OpenModeParamZUF;
using AV120Profile = OpenModeParamAV120;
using Z10ACuringValues = LaserCuringParam;
using Z10APeelingValues = PeelingParamZ10A;
using Z10AProfile = OpenModeParamZ10A;
using AV150CuringValues = LaserCuringParam;
using AV150PeelingValues = PeelingParamAV150;
using AV150Profile = OpenModeParamAV150;
