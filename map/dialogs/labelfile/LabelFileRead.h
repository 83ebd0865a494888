#pragma once
// Labels from a comma-separated text file: every data row gives a small red
// circle at its X/Y and a text label (its value, formatted when it is a
// number) at the same place, in one map group named after the file.
//
// The file is read line by line. Each line is trimmed; empty lines and lines
// starting with "|" are passed over; the rest are split at their commas
// (zr::mapimport::SplitCommaFields). A line of fewer than two fields is
// passed over too. The first line left is the header, naming the columns;
// every later one is a data row whose fields are taken by position.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace zr {
class CMapDoc;
}
namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

namespace zr::labelfile {

inline constexpr int kCmdLabelingValuesByFile = 33274;

// The most decimals a numeric label is written with: more only repeats the
// noise beyond a double's precision (and a typed count of millions would
// make every label megabytes long).
inline constexpr int kMaxLabelDecimals = 20;
// Lines longer than this are cut there (the rest of the line is passed
// over), so one damaged line cannot take the whole file into memory.
inline constexpr qint64 kMaxLabelLineBytes = qint64(1) << 20;

// The columns a data row is read by; -1 when none is chosen.
struct LabelColumns {
    int x = -1;
    int y = -1;
    int value = -1;
    bool operator==(const LabelColumns&) const = default;
};

// The columns proposed for a header: the first name holding an upper-case
// "X" is X, else the first holding "Y" is Y; every other column becomes the
// value column, except that a first column taken as the value stays so.
LabelColumns PreselectLabelColumns(const QStringList& header);

enum class LabelFileStatus {
    Ok,
    Missing,    // the file does not exist
    CannotOpen, // it exists but cannot be read
};

// The fields of the header line; empty when the file holds none.
struct LabelHeader {
    LabelFileStatus status = LabelFileStatus::Ok;
    QStringList fields;
};
LabelHeader ReadLabelHeader(const QString& path);

// The label of a value field: a whole number text (as the number tests of
// the cells accept it) is written with `decimals` decimals (12.3456 with 2:
// "12.35"); any other text stays as it is ("A-12").
QString FormatLabelValue(const QString& field, int decimals);

struct LabelRow {
    double x = 0.0;
    double y = 0.0;
    QString text;
};

struct LabelRows {
    LabelFileStatus status = LabelFileStatus::Ok;
    std::vector<LabelRow> rows;
    // Data rows passed over because their X or Y field is not a number (a
    // repeated header, an empty cell).
    std::int64_t notNumeric = 0;
};

// Every data row of the file with all three columns present, in file order.
// Rows too short for a chosen column are passed over silently.
LabelRows ReadLabelRows(const QString& path, const LabelColumns& columns, int decimals);

// The group the labels of `path` go to: its file name up to the last ".".
QString LabelGroupName(const QString& path);

// How many rows were left out for a coordinate that is not a number, in
// the user's language; empty for 0.
QString NotNumericRowsText(std::int64_t count);

// Adds a point symbol (circle, size 2, red fill, black edge) and a label of
// `textSize` mm (anchor: the middle of its top edge) per row to the group
// `groupName` of `page`, inside the document's edit scope. A group of that
// name keeps its features and gets the new ones (nothing is recorded for
// undo); otherwise a new group in map data units is added first in the
// "Data" view and its addition recorded. `beforeChange` runs inside the
// scope just before the page changes. The document, when given, is marked
// modified. Returns the group.
zr::model::CBaseGroup* AddLabelsToPage(zr::CMapDoc* doc, zr::model::ZrBasemap& page, const QString& groupName,
                                       const std::vector<LabelRow>& rows, double textSize,
                                       const std::function<void()>& beforeChange = {});

} // namespace zr::labelfile
