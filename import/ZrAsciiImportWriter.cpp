/*
 * Imports the rows of one text file into the database in a single run. Checks that touch nothing
 * come first: the column plan is built and the file opened. After that the channels are made, the
 * leading rows passed, and parsed blocks placed row by row until the placer is flushed. From the
 * moment the run start is taken, each early exit goes through the undo lambda, so a new exit added
 * there must do the same.
 */
#include "import/ZrAsciiImportWriter.h"

#include "import/ZrImportRowWriter.h"
#include "import/ZrImportTextReader.h"
#include "libs/linedb/ZrDataBase.h"

using namespace zrimport;

// Both references are kept, so the database and the counter must outlive the writer; Write
// advances the caller's own counter.
ZrAsciiImportWriter::ZrAsciiImportWriter(ZrDataBase& db, unsigned& definedCounter)
    : m_db(db), m_definedCounter(definedCounter)
{
}

AsciiImportResult ZrAsciiImportWriter::Write(const AsciiImportSource& source, const ColumnParamList& columns,
                                             int mode)
{
    AsciiImportResult result;
    if (columns.empty()) {
        result.outcome = AsciiImportResult::Written;
        return result;
    }
    // A mode outside 0 to 4 falls back to append, so 7 or -1 acts as 1.
    if (mode < kModeMerge || mode > kModeMergeReplace)
        mode = kModeAppend;

    ImportPlan plan;
    result.message = BuildImportPlan(columns, false, true, plan);
    if (!result.message.isEmpty())
        return result;  // StayOpen

    // The file is opened before anything changes: one that cannot be read
    // (or is no text) leaves the database alone.
    ZrImportTextReader reader;
    if (!reader.Open(source.path, &result.message))
        return result;  // StayOpen
    if (m_blockBytes > 0)
        reader.SetBlockLimit(m_blockBytes);

    // Must be taken before the channels are made and the counter moves, as it is what the undo
    // goes back to.
    zrimport::ImportRunStart start(m_db, m_definedCounter);
    // Ends a run that changed the database: everything goes back as it was.
    auto undo = [&](AsciiImportResult::Outcome outcome, const QString& message) {
        start.Back(result, outcome, message);
        return result;
    };

    ImportProgressGate gate(m_progress, m_progressInterval);
    const qint64 columnCount = qint64(plan.columns.size());
    bool cancelled = false;
    QString error;
    if (!MakeImportChannels(
            m_db, plan, [&] { return gate.Step(0, columnCount, true); }, cancelled, error)) {
        // The wizard stays on its last page so that the names can be changed.
        return undo(AsciiImportResult::StayOpen, error);
    }
    // Cancelling arrives through the flag, not the return value; a false return was already
    // handled above as a channel that could not be made.
    if (cancelled)
        return undo(AsciiImportResult::Cancelled, QStringLiteral("The import was cancelled; the database is as it was before."));

    ImportLinePlacer placer(m_db, plan.columns);
    ImportLineSplitter splitter(source.options, source.split);
    const bool byLineColumn = plan.lineColumn >= 0;
    if (!byLineColumn) {
        // One new line for every row; the write mode plays no part.
        placer.SetMode(kModeAppend);
        const QString number = QString::number(m_definedCounter);
        const int line = placer.AddLine(QStringLiteral("Defined"), number, error);
        if (line < 0)
            return undo(AsciiImportResult::Failed, error);
        // Advanced only once the line exists: a counter of 3 names the line with 3 and then
        // becomes 4.
        ++m_definedCounter;
        placer.BeginGroup(line);
    } else {
        placer.SetMode(mode);
    }

    // Rows before the data start row (blank lines not counted) are passed
    // line by line; the rest is read in blocks.
    QString text;
    std::vector<QStringView> fields;
    // With a data start row of 2, the lines "header", blank and "units" are all read, but only two
    // of them count.
    for (qint64 skipped = 0; skipped < source.dataStartRow && reader.ReadLine(text);)
        if (splitter.Cut(text, fields))
            ++skipped;
    const qint64 linesSkipped = reader.LineNumber();

    ImportParseSetup setup;
    setup.options = source.options;
    setup.split = source.split;
    setup.columns = plan.columns;
    setup.lineColumn = plan.lineColumn;
    ImportBlockPipeline pipeline(reader, setup);
    QString groupText;
    const qint64 total = std::max<qint64>(reader.Size(), 1);
    while (const ParsedBlock* block = pipeline.Next()) {
        if (byLineColumn && block->missingLine >= 0)
            return undo(AsciiImportResult::Failed,
                        QStringLiteral("Line %1 of the file has no value in the line column (column %2), so its "
                                       "row cannot be put in a line. Nothing was imported.")
                            .arg(linesSkipped + pipeline.LinesBefore() + block->missingLine)
                            .arg(plan.lineColumn + 1));
        // Walks the line changes in step with the rows, so they must be in ascending row order.
        // With changes at rows 0 and 40, rows 0 to 39 go to the first line and the rest to the
        // second.
        size_t change = 0;
        for (qint64 r = 0; r < block->rows; ++r) {
            if (byLineColumn && change < block->lineTexts.size() && block->lineTexts[change].first == r) {
                const QString& lineText = block->lineTexts[change++].second;
                // The group text outlives the block, so a line running on into the next block, or
                // differing only in case, stays one group.
                if (!placer.HasGroup() || lineText.compare(groupText, Qt::CaseInsensitive) != 0) {
                    groupText = lineText;
                    QString type, number;
                    ImportLineName(groupText, false, type, number);
                    // Append never looks for an existing line, so a name that returns later in the
                    // file is added again.
                    int line = mode == kModeAppend ? -1 : placer.FindLine(type, number);
                    if (line < 0)
                        line = placer.AddLine(type, number, error);
                    if (line < 0)
                        return undo(AsciiImportResult::Failed, error);
                    placer.BeginGroup(line);
                }
            }
            placer.WriteRow(*block, r);
        }
        result.rows += block->rows;
        if (placer.Failed())
            break;
        if (!gate.Step(block->endPosition, total))
            return undo(AsciiImportResult::Cancelled,
                        QStringLiteral("The import was cancelled; the database is as it was before."));
    }
    // The loop also ends when no further block comes, so this check tells a read error from the
    // end of the file.
    if (!pipeline.Error().isEmpty())
        return undo(AsciiImportResult::Failed, pipeline.Error() + QStringLiteral(" Nothing was imported."));
    if (!placer.Flush(error))
        return undo(AsciiImportResult::Failed, error + QStringLiteral(" Nothing was imported."));
    // The answer is ignored: once the flush has succeeded, a cancel no longer undoes the import.
    gate.Step(total, total, true);

    m_db.ReplaceChannelBlockData();
    result.firstLine = placer.FirstLine();
    m_db.SetIndex(result.firstLine);
    m_db.AdoptNamedCoordinatePair(ImportedChannels(plan));
    m_db.ClearCheckpoint();
    m_db.SaveTempIndex();
    result.outcome = AsciiImportResult::Written;
    result.message.clear();
    return result;
}
