/*
 * Converts open-mode profiles to power-table rows and rows back to parameter groups; the printer
 * family decides which columns are used. Going to a row, a method first brings the row to its
 * family's length, then opens the store for the profile, reads a record and writes the record's
 * values into fixed columns. Going back, a method checks the row length before it touches an index
 * and fills the groups with defaults if the row is too short. The column numbers of the two
 * directions must agree, so a change to one needs the same change in the other.
 */
#include "Controller/Printer/OpenModeProfileParser.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "Controller/Printer/PrinterModels.h"

namespace {

/// The store and the name under which a profile argument is read: a plain
/// name in the process-wide store's folder, or an absolute file path. Any
/// other text names nothing.
OpenModeData StoreOf(const QString& profile, QString& name) {
    if (OpenModeData::IsProfileName(profile)) {
        name = profile;
        return OpenModeData(OpenModeData::Instance());
    }
    // An absolute path is split into folder and file name, so both kinds of argument end in the
    // same name-based read call.
    if (QDir::isAbsolutePath(profile)) {
        const QFileInfo file(profile);
        name = file.fileName();
        return OpenModeData(0, file.absolutePath());
    }
    name.clear();
    return OpenModeData(0, QString());
}

// Leaves a row of the right length untouched, so its old values survive in columns that are not
// written later. Any other length is thrown away whole, not padded or cut: a 50-entry row asked to
// be 47 long becomes 47 zeros.
void Reshape(QList<int>& row, int length) {
    if (row.size() == length) return;
    row.clear();
    for (int i = 0; i < length; ++i) row.append(0);
}

// Narrows to float first because ToTenths works in single precision. Digits past the first decimal
// are cut, not rounded: 2.55 gives 25.
int Tenths(double value) {
    return ToTenths(static_cast<float>(value));
}

// Writes the columns shared by the projector printers. The row must already hold 47 entries, since
// the highest index written is 46 and nothing is checked here. Columns 0, 1, 12, 24, 36 and 40 are
// not written and keep what the caller left in them.
void ProjectorRow(const OpenModeParamZUF& p, QList<int>& t) {
    const CuringParamZUF& c = p.curing;
    t[2] = c.ZUFBaseLyr;
    t[3] = c.ZUFInterLyr;
    // One block of twelve columns. The members follow the order of the initializers below, which
    // are positional, so a member moved here must be moved in all three rows there.
    struct Group {
        int start, ct;
        double us, ud;
        int uw;
        double us1, ud1;
        int uw1;
        double ds;
        int dw, pv, dloff;
    };
    const MoveParamZUF& u = p.peeling;
    const MoveParamZUF& a = p.ascending;
    const DescendParamZUF& d = p.descending;
    // The blocks start 12 columns apart, so one set of offsets serves them all: offset 1, the
    // peeling speed, lands in columns 5, 17 and 29. Members us to uw come from peeling, us1 to uw1
    // from ascending, ds and dw from descending, the rest from curing.
    const Group groups[3] = {
        {4, c.FCT, u.FUS, u.FUD, u.FUW, a.FUS, a.FUD, a.FUW, d.FDS, d.FDW, c.FPV, c.FDLOFF},
        {16, c.ICT, u.IUS, u.IUD, u.IUW, a.IUS, a.IUD, a.IUW, d.IDS, d.IDW, c.IPV, c.IDLOFF},
        {28, c.CT, u.US, u.UD, u.UW, a.US, a.UD, a.UW, d.DS, d.DW, c.PV, c.DLOFF}};
    for (const Group& g : groups) {
        const int s = g.start;
        t[s] = g.ct;
        t[s + 1] = SpeedToCode(g.us);
        t[s + 2] = Tenths(g.ud);
        t[s + 3] = g.uw;
        t[s + 4] = SpeedToCode(g.us1);
        t[s + 5] = Tenths(g.ud1);
        t[s + 6] = g.uw1;
        t[s + 7] = SpeedToCode(g.ds);
        // Offset 8 is skipped on purpose of the layout: dw belongs at offset 9, which
        // TableToParamZUF reads back as columns 13, 25 and 37.
        t[s + 9] = g.dw;
        t[s + 10] = g.pv;
        t[s + 11] = g.dloff;
    }
    // Each light word goes into two neighbouring columns. With R and B on and G off the word is 1
    // + 4 = 5, stored in both 41 and 42. TableToParamZUF reads only the first of each pair, which
    // is why 46 entries are enough for it.
    t[41] = t[42] = PackLightFlags(c.R, c.G, c.B);
    t[43] = t[44] = PackLightFlags(c.R_Inter, c.G_Inter, c.B_Inter);
    t[45] = t[46] = PackLightFlags(c.R_TOP, c.G_TOP, c.B_TOP);
}

// Only reports and logs; a caller that gets true must set its outputs to defaults itself and
// return before indexing the row.
bool TooShort(const std::vector<int>& row, int needed, const char* family) {
    if (static_cast<int>(row.size()) >= needed) return false;
    qWarning() << "Power-table row of" << row.size() << "entries is too short for a" << family
               << "profile (" << needed << "needed); the profile starts from its defaults.";
    return true;
}

}  // namespace

QString OpenModeProfileParser::ProfileKey() {
    return OpenModeData::ProfileKey();
}

QPair<QString, QString> OpenModeProfileParser::ProfileScale(const QString& profile) {
    QString name;
    const OpenModeData store = StoreOf(profile, name);
    return store.GetScale(name);
}

// Chooses the layout from the family of printerType_. The extra row is touched for the Z10A family
// only; for other families it comes back as it was passed. Families without a case of their own
// get the plain projector row.
bool OpenModeProfileParser::ProfileToTable(QString profile, QList<int>& table,
                                           QList<int>& extraTable) const {
    switch (PrinterModelOf(printerType_).family) {
        case PrinterFamily::Z10A:
            return ProfileToTableZ10A(profile, table, extraTable);
        case PrinterFamily::Av150:
            return ProfileToTableAV150(profile, table);
        case PrinterFamily::Av120: {
            // A finished row of this family has 50 entries, so passing one in again resets it to
            // 47 zeros here. That keeps the three appends below at indexes 47 to 49 instead of
            // growing the row on each call.
            Reshape(table, 47);
            QString name;
            const OpenModeData store = StoreOf(profile, name);
            OpenModeParamAV120 record;
            // A failed read leaves the row at 47 entries, without the three appended ones.
            if (!store.ReadProfileAV120(name, record)) return false;
            ProjectorRow(record, table);
            // The order of the appends fixes the columns. The scales go in as the record's
            // integers, which TableToParamAV120 later divides by 10000.
            table.append(record.SmoothMode);
            table.append(record.XScale);
            table.append(record.YScale);
            return true;
        }
        default:
            return ProfileToTableZUF(profile, table);
    }
}

bool OpenModeProfileParser::ProfileToTableZUF(QString profile, QList<int>& table) const {
    // The length step comes before the read, so the caller has a row of 47 entries even when the
    // result is false.
    Reshape(table, 47);
    QString name;
    const OpenModeData store = StoreOf(profile, name);
    OpenModeParamZUF record;
    if (!store.ReadProfileZUF(name, record)) return false;
    ProjectorRow(record, table);
    return true;
}

bool OpenModeProfileParser::ProfileToTableZ10A(QString profile, QList<int>& table,
                                               QList<int>& extraTable) const {
    Reshape(table, 17);
    Reshape(extraTable, 7);
    QString name;
    const OpenModeData store = StoreOf(profile, name);
    OpenModeParamZ10A p;
    if (!store.ReadProfileZ10A(name, p)) return false;
    const LaserCuringParam& c = p.curing;
    const PeelingParamZ10A& u = p.peeling;
    // Columns 0, 1, 4, 6 and 9 to 14 are not fed by the profile and keep their values.
    table[2] = c.BaseLyr;
    table[3] = c.LSUPPSForBrim;
    table[5] = c.LSUPPSForModel;
    table[7] = c.BrimPower;
    table[8] = c.ModelPower;
    // Moving order and distance share one word: distance 5 is stored as 5 with the order on and as
    // 21 with it off.
    table[15] = EncodeZUpDistance(u.BMovingOrder, u.BZUpDist);
    table[16] = Tenths(c.BPPSScale);
    // The main row has room for the brim and model values only, so the intermediate values, the
    // model scale and the two other distances travel in the extra row. TableToParamZ10A does not
    // get this row and derives those values from the main one.
    extraTable[0] = c.LSUIntermediateLayerNum;
    extraTable[1] = c.IntermediatePower;
    extraTable[2] = c.LSUPPSForIntermediate;
    extraTable[3] = Tenths(c.IPPSScale);
    extraTable[4] = Tenths(c.MPPSScale);
    extraTable[5] = EncodeZUpDistance(u.IMovingOrder, u.IZUpDist);
    extraTable[6] = EncodeZUpDistance(u.MMovingOrder, u.MZUpDist);
    return true;
}

bool OpenModeProfileParser::ProfileToTableAV150(QString profile, QList<int>& table) const {
    Reshape(table, 56);
    QString name;
    const OpenModeData store = StoreOf(profile, name);
    OpenModeParamAV150 p;
    if (!store.ReadProfileAV150(name, p)) return false;
    const LaserCuringParam& c = p.curing;
    const PeelingParamAV150& u = p.peeling;
    table[2] = c.BaseLyr;
    table[3] = c.LSUIntermediateLayerNum;
    table[4] = c.LSUPPSForBrim;
    table[5] = c.LSUPPSForIntermediate;
    table[6] = c.LSUPPSForModel;
    table[8] = c.BrimPower;
    table[9] = c.ModelPower;
    table[11] = p.BGreyLevelScale;
    table[12] = p.BLightScanTimes;
    table[13] = p.MLightScanTimes;
    // The wait times lie in blocks of four columns starting at 16, 20 and 24. Only the first and
    // last column of each block are fed; the two between keep their values.
    table[16] = Tenths(u.BWaitTime1);
    table[20] = Tenths(u.IWaitTime1);
    table[24] = Tenths(u.WaitTime1);
    table[19] = Tenths(u.BWaitTime5);
    table[23] = Tenths(u.IWaitTime5);
    table[27] = Tenths(u.WaitTime5);
    table[29] = Tenths(c.BPPSScale);
    // The three distances are six columns apart and stored in tenths, so 6.5 becomes 65. Unlike
    // the Z10A row, no moving order is packed in.
    table[30] = Tenths(u.BZUpDist);
    table[36] = Tenths(u.IZUpDist);
    table[42] = Tenths(u.MZUpDist);
    table[48] = c.IntermediatePower;
    table[49] = Tenths(c.IPPSScale);
    table[50] = Tenths(c.MPPSScale);
    return true;
}

bool OpenModeProfileParser::TableToParamZUF(const std::vector<int>& row, CuringParamZUF& curing,
                                            MoveParamZUF& peeling, MoveParamZUF& ascending,
                                            DescendParamZUF& descending) const {
    // All four groups are reset together, so a caller never sees old values mixed with defaults.
    // Ascending takes its defaults from DlpAscendingValues, not from MoveParamZUF as peeling does.
    if (TooShort(row, kMinRowZUF, "projector")) {
        curing = CuringParamZUF();
        peeling = MoveParamZUF();
        ascending = DlpAscendingValues();
        descending = DescendParamZUF();
        return false;
    }
    // Both helpers index the row unchecked and rely on the length test above.
    const auto speed = [&row](int i) { return CodeToSpeed(row[i]); };
    const auto tenths = [&row](int i) { return double(FromTenths(row[i])); };
    CuringParamZUF& c = curing;
    c.ZUFBaseLyr = row[2];
    c.FCT = row[4];
    c.FPV = row[14];
    c.FDLOFF = row[15];
    UnpackLightFlags(row[41], c.R, c.G, c.B);
    c.ZUFInterLyr = row[3];
    c.ICT = row[16];
    c.IPV = row[26];
    c.IDLOFF = row[27];
    UnpackLightFlags(row[43], c.R_Inter, c.G_Inter, c.B_Inter);
    c.CT = row[28];
    c.PV = row[38];
    c.DLOFF = row[39];
    UnpackLightFlags(row[45], c.R_TOP, c.G_TOP, c.B_TOP);
    // Ascending columns lie three after the peeling ones in every block. The first peeling speed
    // is column 5 and the first ascending speed column 8, matching offsets 1 and 4 in
    // ProjectorRow.
    for (MoveParamZUF* move : {&peeling, &ascending}) {
        const int o = move == &peeling ? 0 : 3;
        move->FUS = speed(5 + o);
        move->IUS = speed(17 + o);
        move->US = speed(29 + o);
        move->FUD = tenths(6 + o);
        move->IUD = tenths(18 + o);
        move->UD = tenths(30 + o);
        move->FUW = row[7 + o];
        move->IUW = row[19 + o];
        move->UW = row[31 + o];
    }
    descending.FDS = speed(11);
    descending.IDS = speed(23);
    descending.DS = speed(35);
    descending.FDW = row[13];
    descending.IDW = row[25];
    descending.DW = row[37];
    return true;
}

bool OpenModeProfileParser::TableToParamAV120(const std::vector<int>& row, CuringParamZUF& curing,
                                              MoveParamZUF& peeling, MoveParamZUF& ascending,
                                              DescendParamZUF& descending, bool& smoothMode,
                                              double& scaleX, double& scaleY) const {
    // A default record supplies the fallback for every output, including the flag and the scales,
    // which have no group of their own.
    const OpenModeParamAV120 defaults;
    if (TooShort(row, kMinRowAV120, "Arvo120")) {
        curing = defaults.curing;
        peeling = defaults.peeling;
        ascending = defaults.ascending;
        descending = defaults.descending;
        smoothMode = defaults.SmoothMode == 1;
        scaleX = FromTenThousandths(defaults.XScale);
        scaleY = FromTenThousandths(defaults.YScale);
        return false;
    }
    // The shared columns are read by the projector method. Its result is not needed, as the longer
    // Arvo120 row has already passed its own length test.
    TableToParamZUF(row, curing, peeling, ascending, descending);
    // Only the value 1 switches the mode on; 0, 2 or a negative entry reads as off.
    smoothMode = row[Arvo120Row::kSmoothMode] == 1;
    scaleX = FromTenThousandths(row[Arvo120Row::kScaleX]);
    scaleY = FromTenThousandths(row[Arvo120Row::kScaleY]);
    return true;
}

bool OpenModeProfileParser::TableToAV120Values(const std::vector<int>& row, DlpCuringValues& curing,
                                               DlpPeelingValues& peeling,
                                               DlpAscendingValues& ascending,
                                               DlpDescendingValues& descending,
                                               bool& smoothMode) const {
    // The starting values only satisfy the call. Both paths of TableToParamAV120 overwrite them,
    // and the scales are then dropped because this form does not return them.
    double scaleX = 1.0, scaleY = 1.0;
    return TableToParamAV120(row, curing, peeling, ascending, descending, smoothMode, scaleX,
                             scaleY);
}

bool OpenModeProfileParser::TableToParamZ10A(const std::vector<int>& row, LaserCuringParam& curing,
                                             PeelingParamZ10A& peeling) const {
    if (TooShort(row, kMinRowZ10A, "Zerin 1.0A")) {
        curing = LaserCuringParam();
        peeling = PeelingParamZ10A();
        return false;
    }
    curing.BaseLyr = row[2];
    // The main row holds no intermediate values. The layer count therefore starts at 0, and
    // intermediate power and speed take over the model's.
    curing.LSUIntermediateLayerNum = 0;
    curing.BrimPower = row[7];
    curing.IntermediatePower = curing.ModelPower = row[8];
    curing.LSUPPSForBrim = row[3];
    curing.LSUPPSForIntermediate = curing.LSUPPSForModel = row[5];
    // One column feeds all three scales: an entry of 15 sets each of them to 1.5.
    curing.BPPSScale = curing.IPPSScale = curing.MPPSScale = FromTenths(row[16]);
    // Must run before the two copies below, which spread the decoded brim order and distance to
    // the other groups. A word of 21 gives order off and distance 5 for all three.
    DecodeZUpDistance(row[15], peeling.BMovingOrder, peeling.BZUpDist);
    peeling.IMovingOrder = peeling.MMovingOrder = peeling.BMovingOrder;
    peeling.IZUpDist = peeling.MZUpDist = peeling.BZUpDist;
    return true;
}

bool OpenModeProfileParser::TableToParamAV150(const std::vector<int>& row, LaserCuringParam& curing,
                                              PeelingParamAV150& peeling) const {
    if (TooShort(row, kMinRowAV150, "Arvo150")) {
        curing = LaserCuringParam();
        peeling = PeelingParamAV150();
        return false;
    }
    // The highest column used through this helper is 42, which is what the minimum of 43 entries
    // covers. Raise kMinRowAV150 before reading a later column.
    const auto tenths = [&row](int i) { return double(FromTenths(row[i])); };
    curing.BaseLyr = row[2];
    // Although ProfileToTableAV150 writes intermediate columns, this direction does not read them.
    // Intermediate power, speed, distance and wait times copy the model's, while all three scales
    // come from the brim column 29.
    curing.LSUIntermediateLayerNum = 0;
    curing.BrimPower = row[8];
    curing.IntermediatePower = curing.ModelPower = row[9];
    curing.LSUPPSForBrim = row[4];
    curing.LSUPPSForIntermediate = curing.LSUPPSForModel = row[6];
    curing.BPPSScale = curing.IPPSScale = curing.MPPSScale = tenths(29);
    peeling.BZUpDist = tenths(30);
    peeling.IZUpDist = peeling.MZUpDist = tenths(42);
    peeling.BWaitTime1 = tenths(16);
    peeling.IWaitTime1 = peeling.WaitTime1 = tenths(24);
    peeling.BWaitTime5 = tenths(19);
    peeling.IWaitTime5 = peeling.WaitTime5 = tenths(27);
    return true;
}
