#pragma once
// A graded-symbol plot: one point symbol per valid sample of the selected
// lines of a database, coloured by the class of one column's value, sized in
// proportion to another column's value, or both. The item keeps the settings
// its symbols were made from, so that they are stored with the map and shown
// again when the plot is edited.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zr::items {

// The settings the "Color Grading Symbols" dialog made the symbols from
// (its map settings keys are the field names). The dialog sets every one
// before it adds a symbol. Class of a value v: class 0 when v is at most the
// first limit, else class i with LevelVal[i-1] < v <= LevelVal[i]; above the
// last limit, none.
struct ColorAndProportionalParam {
    QString DatabaseName;
    std::int32_t ColorGrading = 0;        // non-zero: symbols coloured by class
    QString ClrChannel;                   // column whose value selects the class
    std::int32_t ClrSymbolLineWidth = 0;  // k: line-width ratio (k + 1) * 0.025, 0 taken as 3
    double ClrSymbolAngle = 0.0;          // degrees
    std::vector<double> LevelVal;         // upper class limits, ascending
    std::vector<std::int32_t> LevelColor; // fill colour of each class
    std::vector<std::int32_t> LevelSymbol; // built-in symbol k of each class (code -(k + 1))
    std::vector<double> LevelSymbolSize;  // negative: no symbol
    std::int32_t ScaledSymbols = 0;       // non-zero: size follows PpChannel
    QString PpChannel;
    double PpBase = 0.0;                  // size = (value - PpBase) / PpCoefficient
    double PpCoefficient = 1.0;
    std::int32_t PpSymbolType = 0;        // built-in symbol without colour grading
    std::int32_t PpSymbolColor = 0;
    std::int32_t SymbolLineClr = 0;       // outline of every symbol

    bool operator==(const ColorAndProportionalParam&) const = default;
};

class CColorAndProportional : public zr::model::CBaseGroup {
public:
    // Written as "MapColorAndProportional_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    // The most classes a stored list may hold.
    static constexpr std::int32_t kMaxClasses = 1 << 20;

    // Type code 50, data coordinates, the texts and the four lists empty.
    CColorAndProportional();
    ~CColorAndProportional() override;
    // The base part and the settings; assigning an item to itself does nothing.
    CColorAndProportional& operator=(const CColorAndProportional& other);
    // The settings alone: the base part and the features stay as they are.
    void AssignOwnSettings(const CColorAndProportional& other) { Param = other.Param; }

    // Base record, then the item's settings with each class list behind its
    // own count. A wrong name, a newer version or a damaged record (a count
    // beyond what the file holds, an early end) throws CArchiveException and
    // leaves the item's own fields as they were; a loaded list replaces the
    // one held before.
    void Serialize(CArchive& ar) override;

    ColorAndProportionalParam Param;
};

} // namespace zr::items
