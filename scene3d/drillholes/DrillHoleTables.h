#pragma once
// Reading drill-hole tables: the collar and survey tables turned into
// desurveyed traces, the rows of an interval table (samples, lithology,
// assays), the matching of hole IDs and the position at a depth along a trace.
//
// Every table is an open line database; only its selected lines are read, in
// line and row order, each column once per line through the bulk reads. Hole
// IDs are read as the database shows them (ZrChannel::GetData(row, true)) and
// stripped of surrounding blanks; two IDs name one hole when they are equal
// ignoring case. Nothing here shows a window: texts for the user are returned.
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

class ZrChannel;
class ZrDataBase;

namespace zr::scene3d::drillholes {

// The matching key of a hole ID: stripped of surrounding blanks, case-folded.
QString DrillHoleKey(const QString& id);

// Numbers by hole key (DrillHoleKey of the ID, with or without blanks
// around it). Keys are folded without a string of their own and kept one
// after another in one array: tables name 10^4 and more holes, looked up
// once per run of rows.
class DrillHoleKeyTable {
public:
    void Reserve(std::size_t keys);
    // The number of the key of `id`; -1 when it has none.
    int Find(const QString& id) const;
    // The number of the key of `id`, which gets `value` when it has none.
    int FindOrInsert(const QString& id, int value);
    int Size() const { return int(m_values.size()); }

private:
    std::size_t probe(const char16_t* key, std::size_t n, std::size_t hash) const;
    void rehash(std::size_t slotCount);

    std::vector<char16_t> m_chars;     // every key, one after another
    std::vector<std::size_t> m_ends;   // where each key ends in m_chars
    std::vector<std::size_t> m_hashes; // each key's hash
    std::vector<int> m_values;
    std::vector<std::uint32_t> m_slots; // 0: free; else the key's position + 1
};

// Hash index over traces by their key: the first trace of a key wins.
class DrillHoleTraceIndex {
public:
    explicit DrillHoleTraceIndex(const std::vector<DrillHoleTrace>& traces);
    // The index of the trace of that hole (any case, blanks around ignored);
    // -1 when there is none.
    int Find(const QString& strippedId) const;

private:
    DrillHoleKeyTable m_byKey;
};

// What reading a table came to. A table that lacks a needed column (an index
// outside its columns) is refused whole, before any row is read, with a
// message naming the table and the column.
struct DrillTableResult {
    bool ok = true;
    QString message; // for the user when !ok
    explicit operator bool() const { return ok; }
};

// Desurvey. Empties `out`, then appends one trace per hole in the order of
// the holes' first usable collar rows (a repeated collar ID is ignored).
// Each hole's survey stations are sorted by depth (ties keep the order an
// exchange sort over the stations in table order gives), a station at the
// collar is added when the first is deeper, stations below the total depth
// are dropped and the last one is extended to it; each stretch follows the
// orientation of its upper station (azimuth clockwise from +Y, |dip| below
// the horizontal). Holes without any survey station go down vertically and
// are named, in the order met, in *holesWithoutSurvey (the caller shows
// NoSurveyMessage). `survey` may be null (every hole vertical) or the collar
// database itself. A missing column: `out` stays empty, the result says why.
DrillTableResult ComputeDrillHoleTraces(ZrDataBase* collar, ZrDataBase* survey, const DrillHoleChannels& channels,
                                        std::vector<DrillHoleTrace>& out, QStringList* holesWithoutSurvey = nullptr);

// The message about holes drawn vertically; empty for an empty list.
QString NoSurveyMessage(const QStringList& holes);

// One usable row of an interval table: the stripped hole ID, from and to as
// stored (not exchanged when from > to: the caller decides) and where the
// row is (line index, row within the line).
struct DrillIntervalRow {
    QString id;
    double from = 0, to = 0;
    int line = 0, row = 0;
};

struct DrillIntervalRows {
    std::vector<DrillIntervalRow> rows;
    // extra[c][r]: the value of extraChannels[c] on rows[r], as stored (the
    // null value stays kDrillNull).
    std::vector<std::vector<double>> extra;
    // extraTexts[r]: the stripped text of textChannel on rows[r] as the
    // database shows it; empty when no text channel was asked for.
    std::vector<QString> extraTexts;
    // Not empty when the table lacks one of the asked columns (rows empty).
    QString error;
};

// Rows of the selected lines in line and row order; a row with an empty ID or
// a null from or to is left out. Every asked column is read once per line.
DrillIntervalRows ReadDrillIntervals(ZrDataBase* db, int idCh, int fromCh, int toCh,
                                     const std::vector<int>& extraChannels = {}, int textChannel = -1);

// The point at `depth` along a trace: linear between the two points whose
// depths hold it (a depth at a point gives that point); at or above the
// collar the collar, at or below the bottom the bottom point. An empty trace
// gives a point of null coordinates.
TracePoint PointAtDepth(const DrillHoleTrace& trace, double depth);

// ---- pieces the readers of drill-hole tables share ------------------------

// One survey station of a hole.
struct SurveyStation {
    double depth = 0, azimuth = 0, dip = 0;
};

// Sorts a hole's stations by depth, ascending. Stations of equal depth end up
// in the order of ExchangeSortStations (the reference: for each i, for each
// j > i, exchange i and j when j is shallower), also when it is not stable.
void SortStationsByDepth(std::vector<SurveyStation>& stations);
void ExchangeSortStations(std::vector<SurveyStation>& stations);

// True when the trace's depths never decrease (every desurveyed trace of
// stations at depth 0 or more); PointAtDepthOn takes that answer so that
// many depths on one trace cost a binary search each.
bool TraceDepthsAscend(const DrillHoleTrace& trace);
TracePoint PointAtDepthOn(const DrillHoleTrace& trace, double depth, bool ascending);
// The same answer, starting the search of an ascending trace at `hint` (the
// segment the previous depth fell in, updated): samples down a hole come in
// order, so most depths fall in that segment or the next.
TracePoint PointAtDepthOn(const DrillHoleTrace& trace, double depth, bool ascending, std::size_t& hint);

// The message for a table without a needed column: names the table (its
// file name) and the column index with what it was to hold.
QString MissingColumnMessage(ZrDataBase* db, int channel, const QString& role);

// A column of one line read whole, `rows` entries long (slots past the
// column's end, or all slots of a null channel, are missing): the values, or
// the texts as ZrChannel::GetData(row, true) shows them, not stripped.
std::vector<double> ReadColumnValues(const ZrChannel* channel, int rows);
std::vector<QString> ReadColumnShownTexts(const ZrChannel* channel, int rows);

} // namespace zr::scene3d::drillholes
