/*
 * Imports a list of text files into one database as a single run. The columns are planned and
 * their channels made once. Then the files are read in list order, block by block, through a
 * pipeline that parses on worker threads, while this thread picks a line for the rows and hands
 * them to one placer shared by all files. Cells may stay in the placer until the final flush, so
 * the run counts as written only after that. A file that cannot be opened is noted and passed
 * over; a later failure or a cancel puts the database back.
 */
#include "import/batch/ZrBatchImportWriter.h"

#include <QFileInfo>

#include "import/ZrImportRowWriter.h"
#include "import/ZrImportTextReader.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"

using namespace zrimport;

ZrBatchImportWriter::ZrBatchImportWriter(ZrDataBase& db, unsigned& mergeCounter)
    : m_db(db), m_mergeCounter(mergeCounter)
{
}

// Returns before the ImportRunStart leave the database alone; after it, each early return has to
// go through undo.
BatchImportResult ZrBatchImportWriter::Write(const std::vector<BatchImportFile>& files,
                                             const BatchImportSettings& settings, const ColumnParamList& columns,
                                             int lineNaming, const BatchLineParams& lineParams, int mode)
{
    BatchImportResult result;
    if (columns.empty()) {
        result.outcome = AsciiImportResult::Written;
        return result;
    }
    // The test takes the modes as one consecutive range, so a mode numbered outside it would
    // silently turn into append.
    if (mode < kModeMerge || mode > kModeMergeReplace)
        mode = kModeAppend;
    if (lineNaming < kNameFromFile || lineNaming > kNameMergeAll)
        lineNaming = kNameFromFile;

    ImportPlan plan;
    result.message = BuildImportPlan(columns, true, false, plan);
    if (!result.message.isEmpty())
        return result;  // StayOpen
    if (lineNaming == kNameFromColumn && plan.lineColumn < 0) {
        result.message = QStringLiteral("No line column specified.");
        return result;
    }
    if (lineNaming != kNameFromColumn)
        plan.lineColumn = -1;

    // The progress runs over the bytes of all files.
    qint64 totalBytes = 0;
    for (const BatchImportFile& f : files)
        totalBytes += std::max<qint64>(QFileInfo(f.path).size(), 0);
    totalBytes = std::max<qint64>(totalBytes, 1);

    // Has to exist before the channels are made, so that undo covers them too.
    zrimport::ImportRunStart start(m_db, m_mergeCounter);
    // Ends a run that changed the database: everything goes back as it was.
    auto undo = [&](AsciiImportResult::Outcome outcome, const QString& message) {
        start.Back(result, outcome, message);
        return result;
    };
    const QString cancelText = QStringLiteral("The import was cancelled; the database is as it was before.");

    ImportProgressGate gate(m_progress, m_progressInterval);
    const qint64 columnCount = qint64(plan.columns.size());
    bool cancelled = false;
    QString error;
    // The step is forced so that a cancel is noticed after each channel, however quickly they are
    // made.
    if (!MakeImportChannels(
            m_db, plan, [&] { return gate.Step(0, columnCount, true); }, cancelled, error))
        return undo(AsciiImportResult::StayOpen, error);
    if (cancelled)
        return undo(AsciiImportResult::Cancelled, cancelText);

    ImportLinePlacer placer(m_db, plan.columns);
    ImportLineSplitter splitter(settings.options, settings.split);
    // Merging all files fills one newly added line, so its rows are appended whatever mode was
    // asked for.
    placer.SetMode(lineNaming == kNameMergeAll ? int(kModeAppend) : mode);

    // Finds (unless appending) or adds the line of this type and number.
    auto chooseLine = [&](const QString& type, const QString& number) {
        // In append mode the column values A, B, A ask for three new lines; in the other modes the
        // second A goes back to the line found under that name.
        int line = mode == kModeAppend ? -1 : placer.FindLine(type, number);
        if (line < 0)
            line = placer.AddLine(type, number, error);
        if (line >= 0)
            placer.BeginGroup(line);
        return line >= 0;
    };

    QString text;
    QString groupText;
    std::vector<QStringView> fields;
    ImportParseSetup setup;
    setup.options = settings.options;
    setup.split = settings.split;
    // Copied after the channels are made, so the workers see what that step set in the plan.
    setup.columns = plan.columns;
    setup.lineColumn = plan.lineColumn;
    qint64 bytesBefore = 0;
    for (size_t fi = 0; fi < files.size(); ++fi) {
        const BatchImportFile& file = files[fi];
        ZrImportTextReader reader;
        QString openError;
        if (!reader.Open(file.path, &openError)) {
            result.problems.push_back({int(fi), file.path, openError});
            // The total includes this file's size, so it is added here too and the progress still
            // reaches its end.
            bytesBefore += std::max<qint64>(QFileInfo(file.path).size(), 0);
            continue;
        }
        if (m_blockBytes > 0)
            reader.SetBlockLimit(m_blockBytes);
        ++result.filesRead;
        for (qint64 skipped = 0; skipped < settings.dataStartRow && reader.ReadLine(text);)
            if (splitter.Cut(text, fields))
                ++skipped;
        const qint64 linesSkipped = reader.LineNumber();
        bool firstRow = true;
        // Declared after the reader and the setup it refers to, so it is destroyed first and waits
        // for its workers while both still exist.
        ImportBlockPipeline pipeline(reader, setup);
        while (const ParsedBlock* block = pipeline.Next()) {
            if (lineNaming == kNameFromColumn && block->missingLine >= 0)
                return undo(AsciiImportResult::Failed,
                            QStringLiteral("Line %1 of the file %2 has no value in the line column (column %3), "
                                           "so its row cannot be put in a line. Nothing was imported.")
                                .arg(linesSkipped + pipeline.LinesBefore() + block->missingLine)
                                .arg(file.path)
                                .arg(plan.lineColumn + 1));
            size_t change = 0;
            for (qint64 r = 0; r < block->rows; ++r) {
                switch (lineNaming) {
                case kNameFromFile:
                    // Waiting for the first row means a file without rows adds no line.
                    if (firstRow) {
                        const QString listed = file.listedPath.isEmpty() ? file.path : file.listedPath;
                        QString name = QFileInfo(listed).fileName();
                        // Only the last extension is dropped: "A.5.txt" gives "A.5".
                        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                        if (dot >= 0)
                            name.truncate(dot);
                        QString type, number;
                        ImportLineName(name, true, type, number);
                        if (!chooseLine(type, number))
                            return undo(AsciiImportResult::Failed, error);
                    }
                    break;
                case kNameDefined:
                    if (firstRow) {
                        // Files that could not be opened still use up their number: with start 100
                        // and increment 10 the third file gets 10 * 2 + 100 = 120 even if the
                        // second was left out.
                        const qint64 n = qint64(lineParams.increment) * qint64(fi) + lineParams.startLine;
                        if (!chooseLine(lineParams.lineType, QString::number(n)))
                            return undo(AsciiImportResult::Failed, error);
                    }
                    break;
                case kNameFromColumn:
                    if (change < block->lineTexts.size() && block->lineTexts[change].first == r) {
                        const QString& value = block->lineTexts[change++].second;
                        // Each block lists its first row as a change, so the comparison keeps a
                        // line running across a block boundary. groupText also outlives the file,
                        // so a file that starts with the value the previous one ended on continues
                        // the same group.
                        if (!placer.HasGroup() || value.compare(groupText, Qt::CaseInsensitive) != 0) {
                            groupText = value;
                            QString type, number;
                            ImportLineName(groupText, false, type, number);
                            if (!chooseLine(type, number))
                                return undo(AsciiImportResult::Failed, error);
                        }
                    }
                    break;
                case kNameMergeAll:
                    if (!placer.HasGroup()) {
                        const int line =
                            placer.AddLine(QStringLiteral("Defined"), QString::number(m_mergeCounter), error);
                        if (line < 0)
                            return undo(AsciiImportResult::Failed, error);
                        // Raised only once the line exists; undo restores it if the run fails
                        // later.
                        ++m_mergeCounter;
                        placer.BeginGroup(line);
                    }
                    break;
                }
                firstRow = false;
                placer.WriteRow(*block, r);
            }
            result.rows += block->rows;
            // WriteRow returns nothing, so a failed early write shows up here; both loops are left
            // and Flush reports the error.
            if (placer.Failed())
                break;
            // Uses the block's own end, because the reader may already be further on for blocks
            // still being parsed.
            if (!gate.Step(bytesBefore + block->endPosition, totalBytes))
                return undo(AsciiImportResult::Cancelled, cancelText);
        }
        // Next gives nullptr both at the end of the file and on an error, so the two are told
        // apart here.
        if (!pipeline.Error().isEmpty())
            return undo(AsciiImportResult::Failed, pipeline.Error() + QStringLiteral(" Nothing was imported."));
        if (placer.Failed())
            break;
        bytesBefore += reader.Size();
    }
    if (!placer.Flush(error))
        return undo(AsciiImportResult::Failed, error + QStringLiteral(" Nothing was imported."));
    // The answer is ignored: all cells are written by now, and a cancel no longer undoes them.
    gate.Step(totalBytes, totalBytes, true);

    m_db.ReplaceChannelBlockData();
    result.firstLine = placer.FirstLine();
    m_db.SetIndex(result.firstLine);
    m_db.AdoptNamedCoordinatePair(ImportedChannels(plan));
    m_db.ClearCheckpoint();
    m_db.SaveTempIndex();
    result.outcome = AsciiImportResult::Written;
    result.message.clear();
    // The outcome stays Written even when files were left out; the message and the problems list
    // are what tell the caller.
    if (!result.problems.empty()) {
        QStringList lines;
        for (const BatchFileProblem& p : result.problems)
            lines << p.message;
        result.message = QStringLiteral("These files were left out:\n%1").arg(lines.join(QLatin1Char('\n')));
    }
    return result;
}
