#pragma once
// Between open-mode profiles and power-table rows.
//
// Profile to row: the Zerin 1.0A (17 entries and a 7-entry extra row), the
// Arvo150 (56) and the projector printers (47; the Arvo120 then appends its
// smooth mode and X and Y scale: 50). A row of another length is replaced
// by that many zeros first; entries the profile does not feed keep their
// values.
//
// Row to parameter groups: the values a new profile starts from. A row
// shorter than its family needs leaves every group at its defaults (and
// logs a warning); no entry beyond the end is read.
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

#include "Controller/Printer/OpenModeParams.h"
#include "Jovvxn/PowerRowColumns.h"

class OpenModeProfileParser {
  public:
    explicit OpenModeProfileParser(int printerType) : printerType_(printerType) {}

    /// The profile is a name in the folder of the process-wide store, or the
    /// absolute path of a profile file. False when it cannot be read or
    /// holds no JSON object; the rows then keep what the length step left.
    bool ProfileToTable(QString profile, QList<int>& table, QList<int>& extraTable) const;
    bool ProfileToTableZ10A(QString profile, QList<int>& table, QList<int>& extraTable) const;
    bool ProfileToTableZUF(QString profile, QList<int>& table) const;
    bool ProfileToTableAV150(QString profile, QList<int>& table) const;

    /// Row lengths the conversions below need.
    static constexpr int kMinRowZUF = 46;
    static constexpr int kMinRowAV120 = Arvo120Row::kLength;
    static constexpr int kMinRowZ10A = 17;
    static constexpr int kMinRowAV150 = 43;

    /// False (groups at their defaults) for a row that is too short.
    bool TableToParamZUF(const std::vector<int>& row, CuringParamZUF& curing, MoveParamZUF& peeling,
                         MoveParamZUF& ascending, DescendParamZUF& descending) const;
    bool TableToParamAV120(const std::vector<int>& row, CuringParamZUF& curing,
                           MoveParamZUF& peeling, MoveParamZUF& ascending,
                           DescendParamZUF& descending, bool& smoothMode, double& scaleX,
                           double& scaleY) const;
    bool TableToParamZ10A(const std::vector<int>& row, LaserCuringParam& curing,
                          PeelingParamZ10A& peeling) const;
    bool TableToParamAV150(const std::vector<int>& row, LaserCuringParam& curing,
                           PeelingParamAV150& peeling) const;

    // The names the profile editor uses.
    bool TableToDlpValues(const std::vector<int>& row, DlpCuringValues& curing,
                          DlpPeelingValues& peeling, DlpAscendingValues& ascending,
                          DlpDescendingValues& descending) const {
        return TableToParamZUF(row, curing, peeling, ascending, descending);
    }
    bool TableToAV120Values(const std::vector<int>& row, DlpCuringValues& curing,
                            DlpPeelingValues& peeling, DlpAscendingValues& ascending,
                            DlpDescendingValues& descending, bool& smoothMode) const;
    bool TableToZ10AValues(const std::vector<int>& row, Z10ACuringValues& curing,
                           Z10APeelingValues& peeling) const {
        return TableToParamZ10A(row, curing, peeling);
    }
    bool TableToAV150Values(const std::vector<int>& row, AV150CuringValues& curing,
                            AV150PeelingValues& peeling) const {
        return TableToParamAV150(row, curing, peeling);
    }

    /// The key of profile files (the store's setting).
    static QString ProfileKey();
    /// The "SX" and "SY" percentages of a profile (a name in the store's
    /// folder or an absolute path); ("0", "0") when it cannot be read.
    static QPair<QString, QString> ProfileScale(const QString& profile);

  private:
    int printerType_;
};
