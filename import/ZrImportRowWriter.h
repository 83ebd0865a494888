#pragma once
// The parts both text import writers (one file, several files) share: the
// plan of the imported columns with their channels, the cutting of a text
// line into fields, the value of a field, and the placing of rows in lines
// with each channel of a line written as one block.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <QHash>
#include <unordered_map>
#include <vector>

#include "import/ZrAsciiImportWriter.h"
#include "import/ZrImportRecords.h"

class ZrDataBase;
class ZrImportTextReader;
class ZrLine;

namespace zrimport {

// One column of the file that becomes a channel.
struct ImportColumn {
    int field = 0;            // position of its field in a row
    bool array = false;
    QString channelName;      // "name" or "array[element]"
    QString arrayName;
    int element = 0;          // element number of an array member, from 1
    int dataType = 0;         // of the channel to make (the array's first column's for a member)
    QString unit;
    int channelFormat = 0;
    QStringList clear;        // tokens removed from every value (the array's first column's)
    QString nullText;         // the column's own record
    int valueFormat = 0;      // the column's own record
    bool nullIsNumber = false;
    double nullNumber = 0.0;

    int channel = -1;         // database column, once made
    bool created = false;     // made by this import
    bool text = false;        // the channel holds text
};

struct ImportPlan {
    std::vector<ImportColumn> columns;
    int lineColumn = -1;      // field position of the line column, -1 when none
};

// Builds the imported columns in column order. `lastLineColumn` takes the
// last column of type Lines (else the first). `numericNullRule` compares
// numbers with a null text that is itself a number. Returns "" or the
// message that refuses the columns ("No data was imported.", a name clash).
QString BuildImportPlan(const ColumnParamList& columns, bool lastLineColumn, bool numericNullRule,
                        ImportPlan& plan);
// The database columns the plan wrote, in plan order.
std::vector<int> ImportedChannels(const ImportPlan& plan);

// Makes the missing channels, in column order; `poll` is asked after each
// channel made and stops the making when it returns false (`cancelled`).
// False with `error` when a channel cannot be made.
bool MakeImportChannels(ZrDataBase& db, ImportPlan& plan, const std::function<bool()>& poll, bool& cancelled,
                        QString& error);

// The start of a writer's run: a checkpoint of the database, its current
// line and the writer's line counter; an empty database's placeholder line
// is removed. Back() returns all three to what they
// were and fills in `result` for a run that ends without writing.
class ImportRunStart {
public:
    ImportRunStart(ZrDataBase& db, unsigned& counter);
    void Back(AsciiImportResult& result, AsciiImportResult::Outcome outcome, const QString& message);

private:
    ZrDataBase& m_db;
    unsigned& m_counter;
    unsigned m_counterBefore;
    int m_currentBefore;
    bool m_canUndo;
};

// Cuts a line into fields as SplitImportLine does, into views of `line` (or
// of `scratch` for separators of several characters).
class ImportLineSplitter {
public:
    ImportLineSplitter(const SeparatorOptions& options, const SplitSettings& split);
    // Clears, trims (separated text only: fixed-width fields keep their
    // places) and cuts `line`; false for a line that is empty after trimming.
    bool Cut(QString& line, std::vector<QStringView>& fields);

private:
    SplitSettings m_split;
    QStringList m_lineClear;
    int m_retain = 1;
    QStringList m_separators;
    QString m_sepChars;        // every separator is one character: the set of them
    bool m_singleChars = false;
    QStringList m_scratch;
};

// Reads a whole-text decimal number as IsAllNumber accepts it and atof reads
// it; false for anything else (and for numbers too large for a double).
bool ParseImportNumber(QStringView text, double& value);

// Line type and number of a line text: the type from `styleText` (the first
// character, or the whole name), the number the text after the first
// character, or the whole text for a "Defined" type not written with "D";
// trimmed, "0" when empty.
void ImportLineName(const QString& text, bool styleFromWholeText, QString& type, QString& number);

// What the rows of one block of a file give, column by column.
struct ParsedBlock {
    enum Cell : uint8_t { None = 0, Value = 1, Text = 2 };
    struct Column {
        std::vector<uint8_t> cells;   // one per row
        std::vector<double> values;   // one per row (Value cells)
        std::vector<QString> texts;   // one per row for text channels and formatted columns (Text cells)
    };
    qint64 rows = 0;
    qint64 lines = 0;                 // lines of the file in the block, blank ones included
    qint64 endPosition = 0;           // the reader's position after the block
    // Rows whose line text differs from the row before (the first row always),
    // with the text as cut.
    std::vector<std::pair<qint64, QString>> lineTexts;
    qint64 missingLine = -1;          // line of the block (from 1) whose row has no line value
    std::vector<Column> columns;
    QString error;
    QByteArray bytes;                 // the block's text, kept for the next block's use
};

// What cutting and reading a block needs; shared read-only by the workers.
struct ImportParseSetup {
    SeparatorOptions options;
    SplitSettings split;
    std::vector<ImportColumn> columns;
    int lineColumn = -1;
};

// Cuts the lines of `bytes` into rows and reads their fields.
void ParseImportBlock(const QByteArray& bytes, bool utf8, const ImportParseSetup& setup, ParsedBlock& out);

// Reads a file block by block and has the blocks cut and read on worker
// threads while the caller writes earlier ones; blocks come back in order.
class ImportBlockPipeline {
public:
    ImportBlockPipeline(ZrImportTextReader& reader, const ImportParseSetup& setup);
    // Waits for the workers.
    ~ImportBlockPipeline();
    ImportBlockPipeline(const ImportBlockPipeline&) = delete;
    ImportBlockPipeline& operator=(const ImportBlockPipeline&) = delete;

    // The next block; nullptr at the end of the file or on an error (Error).
    ParsedBlock* Next();
    QString Error() const { return m_error; }
    // Lines of the file before the block Next gave last.
    qint64 LinesBefore() const { return m_linesBefore; }

private:
    ZrImportTextReader& m_reader;
    const ImportParseSetup& m_setup;
    std::deque<std::future<std::unique_ptr<ParsedBlock>>> m_pending;
    std::unique_ptr<ParsedBlock> m_current;
    // Blocks done with: their memory serves the next ones (fresh memory is
    // slow to touch).
    std::vector<std::unique_ptr<ParsedBlock>> m_spare;
    size_t m_workers = 1;
    bool m_readAll = false;
    qint64 m_linesBefore = 0;
    qint64 m_linesNext = 0;
    QString m_error;
};

// Rows into lines, each channel of a line collected and written as one block.
class ImportLinePlacer {
public:
    ImportLinePlacer(ZrDataBase& db, std::vector<ImportColumn>& columns);

    // The write mode that decides rows and cells (an AsciiWriteMode).
    void SetMode(int mode) { m_mode = mode; }
    // The first line of this type and number (exact), or -1 (lines this
    // import added are found too).
    int FindLine(const QString& type, const QString& number);
    // Adds a named line; -1 (with `error`) when it cannot be added.
    int AddLine(const QString& type, const QString& number, QString& error);
    // The following rows go to `line`, from its row 0 (or appended).
    void BeginGroup(int line);
    bool HasGroup() const { return m_cur != nullptr; }
    // Places the next row of the group and writes its cells (row `r` of `block`).
    void WriteRow(const ParsedBlock& block, qint64 r);
    // Writes every collected channel; false with `error` when the database
    // refused one.
    bool Flush(QString& error);
    int FirstLine() const { return m_firstLine; }
    // True once writing a line out early failed (Flush then reports it).
    bool Failed() const { return !m_error.isEmpty(); }

private:
    struct ColumnBuffer {
        std::vector<double> values;
        std::vector<QString> texts;
        bool loaded = false;
        bool touched = false;
    };
    struct LineBuffer {
        int index = -1;
        ZrLine* line = nullptr;
        int points = 0;
        bool fresh = false;   // added by this import, empty when added
        std::vector<ColumnBuffer> columns;
    };
    ColumnBuffer& column(LineBuffer& lb, size_t k);
    void writeValue(LineBuffer& lb, size_t k, int row, double value);
    void writeText(LineBuffer& lb, size_t k, int row, const QString& text);
    bool flushLine(LineBuffer& lb, QString& error);
    static QString lineKey(const QString& type, const QString& number);

    ZrDataBase& m_db;
    std::vector<ImportColumn>& m_columns;
    int m_mode = kModeAppend;
    QHash<QString, int> m_lineByName;
    bool m_namesIndexed = false;
    std::unordered_map<int, std::unique_ptr<LineBuffer>> m_buffers;
    LineBuffer* m_cur = nullptr;
    int m_rowInGroup = 0;
    qint64 m_bufferedCells = 0;
    int m_firstLine = -1;
    QString m_scratch;
    QString m_error;
    // Value arrays of lines written out, kept for the next lines.
    std::vector<std::vector<double>> m_valuePool;
};

// Calls the progress at most every 50 ms; remembers a cancel.
class ImportProgressGate {
public:
    ImportProgressGate(const ZrAsciiImportWriter::Progress& progress, int intervalMs)
        : m_progress(progress), m_interval(intervalMs)
    {
        m_clock.start();
    }
    // False once the user cancelled.
    bool Step(qint64 done, qint64 total, bool force = false);

private:
    const ZrAsciiImportWriter::Progress& m_progress;
    QElapsedTimer m_clock;
    int m_interval = 50;
    qint64 m_last = -1000;
    bool m_cancelled = false;
};

} // namespace zrimport
