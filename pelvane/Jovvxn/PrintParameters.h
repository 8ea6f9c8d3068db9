#pragma once
// Per-layer parameter records that the power tables hand to the print-job
// writer. Values are numbered from 1 as in the power-table layouts; value k
// is values[k - 1]. Every value starts at 0.
#include <array>

struct PrinterParamterBase {
    virtual ~PrinterParamterBase() = default;
};

template <int N>
struct PrintParameterRecord : PrinterParamterBase {
    static constexpr int kCount = N;
    std::array<int, N> values{};
    /// Value k (1-based).
    int Value(int k) const { return values[std::size_t(k - 1)]; }
    void SetValue(int k, int v) { values[std::size_t(k - 1)] = v; }
};

/// Projector printers: cure time, lifts, down motion, power and light flags.
using PrintParameterDLP = PrintParameterRecord<14>;
/// Zerin 1.0A laser printer.
using PrintParameterZ10A = PrintParameterRecord<12>;
/// Arvo150 vR laser printer.
using PrintParameterAV150 = PrintParameterRecord<19>;
