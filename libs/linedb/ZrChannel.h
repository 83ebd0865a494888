#pragma once
// One column of one line: its samples plus the per-line fiducial start and
// increment. The column's name, unit, format and other head fields belong to
// the database and are the same on every line.
//
// Point indices are 0-based slots of the line. A channel may be shorter than
// its line (AddPoint/DeletePoint work on one channel only); slots past its end
// read as missing.
//
// Values are loaded from the file on first access and then kept in memory,
// chunk by chunk: a chunk holds the samples its stored row held or that were
// written since, so a long run of missing values takes no memory whatever
// point count the file gives. Every call is safe against a worker thread using the same database (calls
// take the database's lock). Out-of-range indices never fail hard: reads give
// the null value or "", writes are ignored.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "libs/linedb/ZrRecords.h"

class ZrDataBase;
class ZrLine;

namespace zrdb {
struct ColumnDef;
}

class ZrChannel {
public:
    ~ZrChannel();
    ZrChannel(const ZrChannel&) = delete;
    ZrChannel& operator=(const ZrChannel&) = delete;

    // ---- head (database-wide) ------------------------------------------
    QString GetChannelName() const;
    QString GetChannelUnit() const;
    QString GetChannelArrayLabel() const;
    // 0 numeric, 1 text (any non-zero style is treated as text).
    int GetChannelDataStyle() const;
    int GetChannelDecimals() const;
    int GetChannelFormat() const;
    int GetChannelShow() const;
    int GetChannelProtect() const;

    // ---- fiducials (this line's channel only) ----------------------------
    int GetChannelFidStart() const;
    int GetChannelIncrement() const;
    void SetChannelFidStart(int fidStart);
    // Values below 1 are stored as 1.
    void SetChannelIncrement(int increment);

    // ---- counts ---------------------------------------------------------
    // Slots the channel holds.
    int GetChannelPointCount() const;
    // Samples met when stepping from the channel's relative start by its
    // increment while inside the channel: the rows a master channel gives.
    int GetChannelRealPointCnt() const;

    // ---- samples ----------------------------------------------------------
    // The sample as a number; ZR_NULL_VALUE when missing or out of range. A
    // text channel gives the number its text reads as, else the null value.
    double GetValue(int index) const;
    // Writing ZR_NULL_VALUE clears a numeric cell. A text channel stores the
    // number's shortest exact text ("" for the null value).
    void SetValue(int index, double value);
    // Text of a sample. Numeric channels: `shown` false gives the shortest text
    // that reads back to the same double (so copying a column through
    // GetData/SetData keeps every bit), `shown` true the text in the column's
    // data format and decimals; a missing value gives "" either way.
    QString GetData(int index, bool shown = false) const;
    // Stores a text. Numeric channels read it as a number ("", "*" and texts
    // that are no number give the null value; texts of the column's date, time
    // or angle format are read in that format).
    void SetData(int index, const QString& text);
    // Text of one sample for the clipboard and labels: the value in the column's
    // format with `decimals` places (-1: the column's own); "" when missing.
    QString GetExportData(int index, int decimals = -1) const;

    // Appends one point to this channel only (missing, or read from a text).
    void AddPoint();
    void AddPoint(const QString& text);
    // Removes `count` points from `first` (clamped to the channel).
    void DeletePoint(int first, int count);
    void DeleteAllPoint();
    // Makes every sample missing; the point count stays.
    void ClearAll();
    // Position j gets the value that stood at permutation[j] (j < size of the
    // permutation). Refused, with nothing changed, when the permutation is
    // longer than the channel or names a point outside it.
    bool ResetSortData(const std::vector<int>& permutation);

    // ---- bulk access (fast paths for whole columns) -------------------------
    // Copies up to `capacity` values of a numeric channel into `out`; returns
    // the number copied (the point count when capacity allows). Text channels
    // give the number each text reads as.
    int GetChannelData(double* out, int capacity) const;
    std::vector<double> GetChannelValues() const;
    // Copies the samples [first, first + count) into `out` (slots outside
    // the channel read as missing; text channels give the number each text
    // reads as). A numeric channel not in memory is not loaded: only the
    // chunks holding the range are read, so a view can show a few rows of a
    // long column at once. Returns count, 0 for a bad argument.
    int GetValueRange(int first, int count, double* out) const;
    // Replaces the whole channel by `count` values (numbers, or their texts on
    // a text channel). False for a negative count or a null pointer with count > 0.
    bool SetChannelData(const double* values, int count);
    // Text form of every sample (GetData(i, false)) and its inverse.
    std::vector<QString> GetChannelTexts() const;
    bool SetChannelTexts(const std::vector<QString>& texts);
    // The texts of a text channel where they are held, without copies:
    // fn(first, texts, n) for each run of stored samples, in order, under
    // the database's lock (samples not visited are empty). False, and fn
    // never called, for a numeric channel.
    bool VisitChannelTexts(const std::function<void(int first, const QString* texts, int n)>& fn) const;
    // The same runs of texts, to be read after the lock is let go (by
    // another thread too): they stay where they are until this channel's
    // samples are next changed, loaded again or dropped, which the reader
    // makes sure nothing does meanwhile. False for a numeric channel.
    struct TextRun {
        int first;
        const QString* texts;
        int n;
    };
    bool HeldTextRuns(std::vector<TextRun>& runs) const;

    ZrLine* GetLine() const { return m_line; }

private:
    friend class ZrDataBase;
    friend class ZrLine;
    ZrChannel(ZrDataBase* db, ZrLine* line, zrdb::ColumnDef* column);

    bool isText() const;
    // Loads the samples from storage when they are not in memory yet.
    bool ensureLoaded() const;

    // ---- samples in memory (after ensureLoaded) -----------------------------
    // Chunk k of m_values / m_texts holds the first samples of the point
    // range [k * kChunkValues, (k + 1) * kChunkValues); the samples past its
    // end, and chunks past the table, are missing values.
    double valueAt(int index) const;
    const QString& textAt(int index) const;
    // Stores one sample; a missing value takes no room where none is held.
    void storeValue(int index, double value);
    void storeText(int index, const QString& text);
    // The samples held for chunk k (clipped to the point count) and their number.
    const double* chunkValues(int k, int& n) const;
    const QString* chunkTexts(int k, int& n) const;
    // Forgets every sample in memory.
    void dropSamples() const;
    // Forgets the samples from `count` on.
    void truncateSamples(int count);
    // Points from `at` on move by `delta`: a gap of missing values when
    // positive, samples [at, at - delta) removed when negative.
    void shiftSamples(int at, int delta);
    // Replaces every sample by `n` values or texts (in memory only).
    void assignValues(const double* values, int n);
    void assignTexts(const QString* texts, int n);
    // Every sample as one array, for the few callers that want a whole column.
    std::vector<double> denseValues() const;
    std::vector<QString> denseTexts() const;
    void markChunksDirty(int firstIndex, int lastIndex);
    void markAllDirty();
    void markMetaDirty();
    void cellChanged();
    void resizeLoaded(int count);
    void setTextAt(int index, const QString& text);
    double textToValue(const QString& text) const;
    QString valueToStoredText(double value) const;

    ZrDataBase* m_db;
    ZrLine* m_line;
    zrdb::ColumnDef* m_column;

    int m_fidStart = 0;
    int m_increment = 1;
    int m_count = 0;
    // Storage ids of the chunks last written (0: a chunk of missing values).
    std::vector<int64_t> m_chunks;
    // The stored row of this column was damaged: it reads as missing values.
    bool m_damaged = false;

    mutable bool m_loaded = false;
    mutable std::vector<std::vector<double>> m_values;
    mutable std::vector<std::vector<QString>> m_texts;

    std::vector<uint8_t> m_dirtyChunks;
    bool m_anyChunkDirty = false;
    bool m_metaDirty = false;
    bool m_inDirtyList = false;
};
