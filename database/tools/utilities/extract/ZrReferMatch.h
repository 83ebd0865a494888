#pragma once
// Matching the points of the active database with the points of a reference
// database by one or two reference columns, and copying reference columns
// over to the matched points ("Extract Data Column by Reference Column").
//
// Three matchers, each in n log n:
//   - exact: one or two keys (texts ignoring case, numbers by value, so
//     -0.0 matches 0.0); a point takes the first matching point of the last
//     reference line that holds its key (a later line overwrites an earlier
//     one, within a line the first point wins);
//   - nearest value: the reference values are spread over equal-width
//     buckets; a value takes the extracted value of the nearest reference
//     value within the searched buckets (ties: the earlier bucket, then the
//     earlier appended point), optionally within an error range;
//   - text key: a text takes the value of the first reference point whose
//     text equals it ignoring case.
// Reference points whose reference value is missing never take part.
//
// The database workers touch no widget and show no message: they return a
// status the dialog turns into its message and its end of the tool run.
#include <QHash>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class ZrDataBase;

namespace zrtool {
class ZrStepper;
}

namespace zrextract {

// ---- nearest value ---------------------------------------------------------------

// The bucket index over the reference values. Build once, then Find for
// every looked-up value.
class ZrNearestValueIndex {
public:
    // The null value of `errorRange` (4294967295.0) means no range.
    // `x` are the reference values and `y` the extracted values, in the
    // order the reference points are read (line after line). Reference
    // values that are missing (the null value) or not finite are left out
    // (also from the range); pairs whose extracted value is missing are
    // counted in the range but never found. False when no reference value
    // is valid (nothing can be found).
    bool Build(std::span<const double> x, std::span<const double> y, double errorRange);
    // The extracted value for `value`, the null value when none qualifies
    // (beyond the error range, beyond the search radius, or a bucket number
    // that does not fit an int).
    double Find(double value) const;

    int BucketCount() const { return m_buckets; }
    double BucketWidth() const { return m_width; }
    double Minimum() const { return m_minimum; }

private:
    // The best pair of bucket `b` for `value` (the nearest, the first
    // appended among equal distances): its distance and its place in the
    // arrays; false when the bucket holds no pair.
    bool BestInBucket(int b, double value, double& distance, int64_t& at) const;

    int m_buckets = 0;
    double m_width = 0.0;
    double m_minimum = 0.0;
    bool m_hasRange = false;
    double m_range = 0.0;
    // Pairs grouped by bucket (m_start[b] .. m_start[b + 1]), each bucket's
    // pairs sorted by x keeping the appended order among equal x.
    std::vector<int64_t> m_start;
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<int64_t> m_order;
    // Smallest non-empty bucket >= b (m_buckets when none); smallest usable
    // bucket >= b and largest usable bucket <= b (-1 when none). A bucket is
    // usable for widening the search radius when it lies in 1 .. B - 2 and
    // holds a pair.
    std::vector<int> m_nextFilled;
    std::vector<int> m_nextUsable;
    std::vector<int> m_prevUsable;
};

// ---- text key ----------------------------------------------------------------------

// The text table's bucket of a text: code(second character) + 37 x
// code(first character), code 1..10 for the digits, 11..36 for the letters
// of either case and 0 for anything else or a missing character.
int TextKeyBucket(const QString& text);

class ZrTextKeyIndex {
public:
    // Appends a reference pair (pairs whose value is missing are not added).
    void Add(const QString& text, double value);
    // The value of the first pair whose text equals `text` ignoring case
    // (and shares its bucket), the null value when none.
    double Find(const QString& text) const;

private:
    static QString Key(const QString& text);
    QHash<QString, double> m_first;
};

// ---- exact keys ------------------------------------------------------------------

// One key column as read for the exact matcher: as texts when the active
// database's raw column is a text column, else as numbers.
struct ZrKeyColumn {
    bool text = false;
    std::vector<double> numbers;
    std::vector<QString> texts;
};

// Interns key parts into 64-bit codes: a number by value (-0.0 as 0.0), a
// text by its case-folded form. Missing parts (the null value, an empty
// text, NaN that never equals anything) have no code.
class ZrExactKeyIndex {
public:
    // One or two parts per key (`parts`).
    explicit ZrExactKeyIndex(int parts);
    // Adds the points of one reference line (its key columns, one per part,
    // all of `count` points); a point whose key is already held by this line
    // keeps the earlier point, one held by an earlier line is taken over.
    void AddLine(int line, const std::vector<const ZrKeyColumn*>& columns, int count);
    // The (line, point) of the key of point `j` of the given active columns;
    // false when a part is missing or no reference point holds the key.
    bool Find(const std::vector<const ZrKeyColumn*>& columns, int j, int& line, int& point) const;

private:
    bool Code(const ZrKeyColumn& column, int j, bool add, uint64_t& code);
    bool CodeConst(const ZrKeyColumn& column, int j, uint64_t& code) const;
    void Grow();
    int64_t Probe(uint64_t a, uint64_t b) const;

    int m_parts = 1;
    QHash<QString, uint64_t> m_textCodes;
    // Open addressing: slot -> entry index + 1 (0 empty).
    std::vector<int64_t> m_slots;
    std::vector<uint64_t> m_keyA, m_keyB;
    std::vector<int> m_line, m_point;
};

// ---- the database work -------------------------------------------------------------

enum class ZrReferStatus {
    Done,
    // The reference database has no current line: nothing happened.
    NoReferenceLine,
    // An output column could not be added.
    ColumnFailed,
    // The user cancelled in the progress window.
    Cancelled,
    // The nearest-value matcher found no valid reference value.
    InvalidReference,
};

struct ZrReferOptions {
    // 1: the nulls of each numeric output column are filled afterwards.
    int nullProcessing = 0;
    // 0 Akima, 1 cubic spline.
    int interpolation = 0;
    // Nearest-value matcher only; the null value means no range.
    double errorRange = 4294967295.0;
};

// The name of an output column: the reference database's name up to its
// last "." and the column name, joined by "_".
QString ReferOutputName(const ZrDataBase& reference, const QString& column);

// The three matchers over whole databases. Raw column indices belong to the
// active database, new reference and extracted column indices to the
// reference database; -1 for a pair that is not chosen (exact matcher).
// `stepper` may be null. On a status other than Done the caller returns the
// active database to its checkpoint. `outputs` receives the output columns.
ZrReferStatus ExtractByExactMatch(ZrDataBase& active, ZrDataBase& reference, int rawOne, int newOne, int rawTwo,
                                  int newTwo, const std::vector<int>& extract, const ZrReferOptions& options,
                                  zrtool::ZrStepper* stepper, std::vector<int>* outputs = nullptr);
ZrReferStatus ExtractByNearestValue(ZrDataBase& active, ZrDataBase& reference, int raw, int newColumn, int extract,
                                    const ZrReferOptions& options, zrtool::ZrStepper* stepper,
                                    int* output = nullptr);
ZrReferStatus ExtractByTextKey(ZrDataBase& active, ZrDataBase& reference, int raw, int newColumn, int extract,
                               const ZrReferOptions& options, zrtool::ZrStepper* stepper, int* output = nullptr);

} // namespace zrextract
