#pragma once
// Writes the data rows of several text files of one layout into a database:
// the finish step of the batch page of the text import wizard, without its
// window. The files are read one after the other, in list order.
#include <QString>

#include <functional>
#include <vector>

#include "import/ZrAsciiImportWriter.h"
#include "import/ZrImportRecords.h"

class ZrDataBase;

// One chosen file.
struct BatchImportFile {
    QString path;        // the text to read (a converted spreadsheet's text file, or the file itself)
    QString listedPath;  // the file as the user chose it (names the line in kNameFromFile); empty: `path`
};

// The settings the batch page copied from the wizard (they apply to every file).
struct BatchImportSettings {
    int dataStartRow = 0;        // non-empty lines skipped at the start of every file
    SeparatorOptions options;    // line-level clear characters, separators, retain, repeat
    SplitSettings split;         // fixed widths or separators
};

// How lines are named, in the order of the page's line naming box.
enum BatchLineNaming : int {
    kNameFromFile = 0,    // one line per file, named from the file name
    kNameDefined = 1,     // one line per file: `lineType`, start + increment x file position
    kNameFromColumn = 2,  // a new line whenever the line column's value changes
    kNameMergeAll = 3,    // one new "Defined" line for every row of every file
};

// The parameters of kNameDefined ("Custom Line Type").
struct BatchLineParams {
    QString lineType = QStringLiteral("Line");
    int startLine = 0;
    int increment = 1;
};

// A file that gave no rows for a reason the user should know (it could not
// be opened, or it is not a text file). The other files are still imported.
struct BatchFileProblem {
    int fileIndex = -1;
    QString path;
    QString message;
};

struct BatchImportResult : AsciiImportResult {
    std::vector<BatchFileProblem> problems;  // files left out, in list order
    int filesRead = 0;                       // files that could be read
};

class ZrBatchImportWriter {
public:
    // `mergeCounter` numbers the "Defined" lines of kNameMergeAll (the
    // database window's counter, shared with the single-file writer).
    ZrBatchImportWriter(ZrDataBase& db, unsigned& mergeCounter);

    // Reports progress (done of total); returns false when the user cancels.
    using Progress = ZrAsciiImportWriter::Progress;
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Least time between two progress reports (50 ms; 0 reports every row).
    void SetProgressInterval(int milliseconds) { m_progressInterval = milliseconds; }
    // Size of the blocks the file is read and cut in (a few MiB unless set);
    // progress and cancel are looked at between blocks.
    void SetBlockSize(qsizetype bytes) { m_blockBytes = bytes; }

    // `lineNaming` is a BatchLineNaming, `mode` an AsciiWriteMode. The line
    // column (kNameFromColumn) is the last column of type Lines. Outcomes as
    // for the single-file writer: StayOpen when refused before writing
    // ("No data was imported.", "No line column specified.", a name clash, a
    // channel that cannot be made); Cancelled and Failed leave the database
    // as it was before; Written may carry a message naming the files that
    // were left out (also listed in `problems`).
    BatchImportResult Write(const std::vector<BatchImportFile>& files, const BatchImportSettings& settings,
                            const ColumnParamList& columns, int lineNaming, const BatchLineParams& lineParams,
                            int mode);

private:
    ZrDataBase& m_db;
    unsigned& m_mergeCounter;
    Progress m_progress;
    int m_progressInterval = 50;
    qsizetype m_blockBytes = 0;
};
