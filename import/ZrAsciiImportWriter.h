#pragma once
// Writes the data rows of one text file into a database: the finish step of
// the text import wizard, without its window.
#include <QString>

#include <functional>

#include "import/ZrImportRecords.h"

class ZrDataBase;

// Where the rows come from and how they are cut.
struct AsciiImportSource {
    QString path;
    int dataStartRow = 0;        // rows before it (empty lines not counted) are skipped
    SeparatorOptions options;    // line-level clear characters, separators, retain, repeat
    SplitSettings split;         // fixed widths or separators
};

// The write modes, in the order of the "Input Mode" box.
enum AsciiWriteMode : int { kModeMerge = 0, kModeAppend = 1, kModeReplace = 2, kModeMergeAppend = 3, kModeMergeReplace = 4 };

struct AsciiImportResult {
    enum Outcome {
        Written,    // rows written; the wizard closes
        StayOpen,   // refused before writing (message says why); the wizard stays
        Cancelled,  // the user cancelled: the database is as it was before
        Failed,     // failed while writing: the database is as it was before
    };
    Outcome outcome = StayOpen;
    QString message;     // what to tell the user; empty when nothing
    int firstLine = -1;  // the first line written (made current)
    qint64 rows = 0;     // rows read
};

class ZrAsciiImportWriter {
public:
    // `definedCounter` numbers the "Defined" lines made for files without a
    // line column (the database window's counter).
    ZrAsciiImportWriter(ZrDataBase& db, unsigned& definedCounter);

    // Reports progress (done of total); returns false when the user cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Least time between two progress reports (50 ms; 0 reports every row).
    void SetProgressInterval(int milliseconds) { m_progressInterval = milliseconds; }
    // Size of the blocks the file is read and cut in (a few MiB unless set);
    // progress and cancel are looked at between blocks.
    void SetBlockSize(qsizetype bytes) { m_blockBytes = bytes; }

    // Writes the rows (`mode` an AsciiWriteMode). Refused before anything
    // changes (StayOpen): no column to import, clashing names, a file that
    // cannot be opened or is not text. A channel that cannot be made also
    // gives StayOpen, with the database as it was. Cancelled and Failed
    // (a row without a line value, a line or channel write refused, a read
    // error) leave the database as it was before, "Defined" counter included.
    // The file is cut and read on worker threads; the database is written on
    // the calling thread only, and the progress is called there.
    AsciiImportResult Write(const AsciiImportSource& source, const ColumnParamList& columns, int mode);

private:
    ZrDataBase& m_db;
    unsigned& m_definedCounter;
    Progress m_progress;
    int m_progressInterval = 50;
    qsizetype m_blockBytes = 0;
};
