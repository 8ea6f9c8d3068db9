#pragma once
// The exposure power rows of one printer model, one row of integers per
// combination of material code, resin, layer height, quality and variant.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace JovResin {

/// One built-in row: the key parts as name-table indices and the values.
template <std::size_t N>
struct PowerRowData {
    int materialCode;
    int resin;
    double layerHeightMm;
    int quality;
    int variant;
    std::array<int, N> values;
};

class PowerTableBase {
  public:
    using Rows = std::map<std::string, std::vector<int>>;

    PowerTableBase() = default;
    PowerTableBase(const PowerTableBase&) = delete;
    PowerTableBase& operator=(const PowerTableBase&) = delete;

    /// Adds the model's rows; called once, right after construction.
    virtual void Build() = 0;
    virtual ~PowerTableBase() = default;

    /// Stores the row unless its key is present (the first row of a key wins).
    /// The longest-row length grows also for a row that is dropped.
    void AddRow(int materialCode, int resin, double layerHeightMm, int quality,
                std::vector<int> values, int variant);
    /// A copy of the row under the key; empty when absent.
    std::vector<int> FindRow(int materialCode, int resin, double layerHeightMm, int quality,
                             int variant) const;
    /// Overwrites an existing row of the same length; false otherwise, and the
    /// table is unchanged.
    bool ReplaceRow(int materialCode, int resin, double layerHeightMm, int quality, int variant,
                    std::vector<int> values);
    /// Material code, resin key, "%f" height, quality name and variant joined
    /// with "-". An index outside its name table gives an empty part, so such
    /// a key names no row.
    static std::string MakeKey(int materialCode, int resin, double layerHeightMm, int quality,
                               int variant);

    /// The greatest row length ever passed to AddRow; 0 before the first row.
    int MaxRowLength() const { return maxRowLength_; }
    const Rows& AllRows() const { return rows_; }

  protected:
    template <std::size_t N>
    void AddRows(std::span<const PowerRowData<N>> rows) {
        for (const auto& row : rows) {
            AddRow(row.materialCode, row.resin, row.layerHeightMm, row.quality,
                   std::vector<int>(row.values.begin(), row.values.end()), row.variant);
        }
    }

  private:
    int maxRowLength_ = 0;
    Rows rows_;
};

/// A new, built table of the printer index: null for 0 (Zerin 1.0 has no
/// table); throws the C string "PrintrType is not implemented." for any index
/// outside 0..11.
std::unique_ptr<PowerTableBase> CreatePowerTable(int printerIndex);

}  // namespace JovResin
