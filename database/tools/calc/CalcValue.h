#pragma once
// The values of one column of one line inside the formula evaluator, and the
// element-wise rules the evaluator applies to them.
//
// A value is either numeric (style 0, `numbers`) or text (style 1, `texts`,
// where the empty text is the null). Every value stored through SetValueAt or
// AppendValue is clamped: a magnitude above 1e15, an infinity or a NaN becomes
// the null, so no infinite value ever reaches a column.
#include <QString>
#include <vector>

class ZrChannel;

// The database's null value, written "Null" in a formula.
inline constexpr double CALC_NULL = 4294967295.0;

struct CalcValue {
    std::vector<double> numbers;
    std::vector<QString> texts;
    int style = 0;

    // Number of values: of `texts` for a text value, else of `numbers`.
    int Count() const;
    // The value at i as a number; the null outside 0..Count()-1 and for a text
    // that is not a plain number.
    double ValueAt(int i) const;
    // Stores v (clamped) at i; ignored outside 0..Count()-1. A text value gets
    // v with six decimals ("" for the null). A numeric value already within
    // 1e-8 of v is left as it is.
    void SetValueAt(int i, double v);
    // Appends v (clamped); returns its index.
    int AppendValue(double v);
    // Replaces the values by those of the channel (bulk read).
    void LoadChannel(const ZrChannel* channel);
    // Writes the values into the first Count() points of the channel (bulk
    // write); points past Count() keep theirs, values past the channel's end
    // are dropped.
    void WriteChannel(ZrChannel* channel) const;

    // The clamp applied to every stored value.
    static double Clamp(double v) { return (v <= 1e15 && v >= -1e15) ? v : CALC_NULL; }
};
