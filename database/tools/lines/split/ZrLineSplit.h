#pragma once
// What the seven line split tools share ("Split by Reference Column", "by
// Fiducial Point", "by Azimuth", "by Distance", "by Point Spacing", "by
// Azimuth Distance", "by Polygon"):
//
//   - the plan of one raw line: its pieces, each one or more runs of point
//     indices, in the order the new lines are written;
//   - the bulk writer: every piece becomes a new line created with its final
//     point count; then every column of the raw line is read once (numbers,
//     or texts for text columns) and each new line's column is written once,
//     so numbers and nulls arrive bit-identical and texts unchanged;
//   - progress counted in points in 64 bits and stepped per block of 64k
//     points (and at the end of each line), never per value;
//   - naming new lines from a text, inheriting the raw line's name and
//     properties, deleting the raw lines from the last to the first;
//   - the run's outcome: done, cancelled, or refused by the database (its
//     GetLastError text says why). The dialogs return to the checkpoint on
//     anything but done (CDlgLineSplitBase).
//
// The azimuth and polygon tools build on this file too: keep its interface
// stable; new needs go in as additions.
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

#include "libs/linedb/ZrRecords.h"

class ZrDataBase;
class ZrLine;

namespace zrtool {
class ZrStepper;
}

namespace zrsplit {

// Outcome of a split work method.
enum ZrSplitResult : int {
    kSplitCancelled = 0, // the user cancelled in the progress window
    kSplitDone = 1,      // ran to its end
    kSplitRefused = -1,  // the database refused a new line (see its GetLastError)
    kSplitInvalid = -2,  // bad arguments (no such line or column, point outside the line): nothing done
};

// A run of consecutive point indices of a raw line.
using ZrPointRun = LinePointRun;

// The pieces of one raw line in the order their new lines are written. Each
// piece is one or more runs; a run that continues the piece's last run is
// merged into it.
class ZrSplitPlan {
public:
    // Starts a new (still empty) piece.
    void BeginPiece();
    // Appends a run to the last piece (starting one when there is none).
    // Runs with count < 1 or a negative first index, and runs that would make
    // the piece hold more than INT_MAX points, are ignored.
    void AddRun(int first, int count);
    void AddPoint(int index) { AddRun(index, 1); }

    int PieceCount() const { return static_cast<int>(m_pieceFirstRun.size()); }
    // Points of a piece (the sum of its runs).
    int PiecePointCount(int piece) const;
    std::span<const ZrPointRun> PieceRuns(int piece) const;
    // Points of every piece together.
    long long TotalPoints() const;
    // True when the pieces, in order, are exactly the points 0 .. points-1
    // each once (what a line-scope split must give).
    bool CoversInOrder(int points) const;

private:
    std::vector<ZrPointRun> m_runs;
    std::vector<int> m_pieceFirstRun;
    std::vector<int> m_piecePoints;
};

// Progress over a whole run, counted in points (any unit): Advance adds work
// done and steps the stepper once another 64k units are done; Flush steps
// now (e.g. at the end of a line). Both give false once the user cancelled.
class ZrSplitProgress {
public:
    static constexpr long long kBlock = 65536;
    ZrSplitProgress(zrtool::ZrStepper* stepper, long long total);
    bool Advance(long long work);
    bool Flush();
    bool Cancelled() const { return m_cancelled; }
    long long Done() const { return m_done; }
    long long Total() const { return m_total; }
    // Raises the total (work found on the way); never below the work done.
    void SetTotal(long long total);

private:
    zrtool::ZrStepper* m_stepper = nullptr;
    long long m_total = 0;
    long long m_done = 0;
    long long m_lastStep = 0;
    bool m_cancelled = false;
};

// Called for each new line once the pieces were written (also after a
// cancel or a refusal, for the lines made): names it and gives it its
// properties.
using ZrPieceSetup = std::function<void(int piece, int newLine)>;

// Writes each piece of `plan` (point indices of raw line `rawLine`) as a new
// line appended behind all lines, in one database call
// (ZrDataBase::AddLinesOfPoints): the lines are made with their pieces'
// point counts and two empty texts, then every column k of the raw line,
// read once, is gathered into column k of every new line. Points a raw
// column does not reach (a column shorter than its line) become nulls
// (empty texts). Then `setup` (may be empty) runs for each new line.
// Progress advances by one unit per point and column written.
// `newLines` (optional) receives the new lines' indices in piece order
// (not on a refusal). An empty plan writes nothing. kSplitRefused when the
// database refused a piece; the lines made before stay (the caller returns
// to the checkpoint).
ZrSplitResult WritePieces(ZrDataBase& db, int rawLine, const ZrSplitPlan& plan, const ZrPieceSetup& setup,
                          ZrSplitProgress* progress, std::vector<int>* newLines = nullptr);

// The work units WritePieces counts for a plan over `columns` columns.
inline long long WriteWork(long long points, int columns)
{
    return points * static_cast<long long>(columns > 0 ? columns : 0);
}

// The new line bears the raw line's type and number and takes its remaining
// properties (CopyLineProperty); with `copySelect` also its selection flag,
// else it keeps the flag it was created with.
void InheritRawLine(ZrDataBase& db, int rawLine, int newLine, bool copySelect);

// A line name made from a text (the reference column's value, a typed name).
struct ZrLineName {
    QString type;
    QString number;
};
enum class ZrNameRule {
    ReferenceColumn, // a text naming no type takes the raw type; number trimmed, "" becomes "0"
    Fiducial,        // a text naming no type gets "Defined"; trimmed only when a letter was cut
};
ZrLineName LineNameFromText(const QString& text, const QString& rawType, ZrNameRule rule);

// Deletes the listed lines, from the last entry of the list to the first
// (each distinct index once).
void DeleteRawLines(ZrDataBase& db, const std::vector<int>& lines);

// A point is located when neither coordinate is the null value.
inline bool IsLocated(double x, double y)
{
    return x != ZR_NULL_VALUE && y != ZR_NULL_VALUE;
}

// The values of column `column` of `line`, as long as the line (nulls past
// the column's end). Empty when the column is not there.
std::vector<double> ReadLineColumn(ZrLine& line, int column);

// ---- the tools' fixed texts --------------------------------------------------

// Settings root of every split tool.
QString SettingsFamily();
// "help\Zoral Help.chm::DatabaseToolsFolder\LineToolsFolder\" + file.
QString HelpTopic(const QString& file);
// The "Retain Raw Line" entries: 0 "Retain", 1 "Not Retain".
QStringList RetainTexts();

} // namespace zrsplit
