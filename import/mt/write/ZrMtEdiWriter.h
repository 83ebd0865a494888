#pragma once
// Writes a batch of magnetotelluric EDI sites into one new line of a
// database: one row per site, five scalar columns that name and place the
// site, and array columns with one element per frequency of the site.
//
// Layout of the line (the names come from the import dialog):
//   file title (text), site id (text), longitude and latitude (format 11),
//   elevation; the frequency array; then, per component group met in the
//   sites, its arrays (resistivity and phase: XY then YX, six arrays each;
//   impedance and tipper: ZXX, ZXY, ZYX, ZYY, TX, TY, three arrays each).
// Element k of every array of a row belongs to the k-th frequency of that
// row's own site (ascending). Arrays hold as many elements as the largest
// site met so far; a later site with more frequencies widens every array
// (earlier rows read missing there), and an array never shrinks. Elements
// past a site's own count, and values the file marks empty, are written as
// the null value.
//
// The whole import is one checkpoint of the database: a cancel or a failure
// puts the database back as it was before (rows, columns, current line).
// Files that cannot be opened (or hold more frequencies than an import
// takes) get no row and are listed in the result.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "app/progress/ZrToolProgress.h"

class ZrDataBase;

namespace zr::mt {

// The two data types of the import, in the order of the dialog's list.
enum class MtEdiDataType : int { ResistivityPhase = 0, ImpedanceTipper = 1 };

// The thirty array names, in the order the settings keep them: twelve
// resistivity and phase names, then eighteen impedance and tipper names.
enum MtEdiName : int {
    kResXY, kResXYMax, kResXYMin, kPhaseXY, kPhaseXYMax, kPhaseXYMin,
    kResYX, kResYXMax, kResYXMin, kPhaseYX, kPhaseYXMax, kPhaseYXMin,
    kZXXReal, kZXXImag, kZXXError, kZXYReal, kZXYImag, kZXYError,
    kZYXReal, kZYXImag, kZYXError, kZYYReal, kZYYImag, kZYYError,
    kTXReal, kTXImag, kTXError, kTYReal, kTYImag, kTYError,
    kMtEdiNameCount
};

struct MtEdiNameInfo {
    const char* field;        // the settings key after "ImportMTEDI:"
    const char* defaultName;  // the column name offered first
};
// Field names and default column names, indexed by MtEdiName.
const std::array<MtEdiNameInfo, kMtEdiNameCount>& MtEdiNames();

// The components whose presence a site reports.
enum MtEdiComponent : int { kCompZXX, kCompZXY, kCompZYX, kCompZYY, kCompTX, kCompTY, kMtEdiComponentCount };

// One group of arrays written together: `count` names from `first`, present
// in a row when the site has `component`.
struct MtEdiGroup {
    int first;
    int count;
    int component;
};
// The groups of a data type, in column order.
std::vector<MtEdiGroup> MtEdiGroups(MtEdiDataType type);

// The texts of the import dialog that name what is written.
struct MtEdiColumns {
    QString lineName = QStringLiteral("L1");
    QString fileName = QStringLiteral("File Name");
    QString id = QStringLiteral("Serial ID");
    QString longitude = QStringLiteral("Longitude");
    QString latitude = QStringLiteral("Latitude");
    QString elevation = QStringLiteral("Elevation");
    QString frequency = QStringLiteral("Frequency");
    std::array<QString, kMtEdiNameCount> arrays;  // by MtEdiName
    // Every array name set to its default.
    MtEdiColumns();
};

// One site as read from its file.
struct MtEdiSite {
    QString siteId;
    double latitude = 0.0;
    double longitude = 0.0;
    double elevation = 0.0;
    std::vector<double> frequencies;  // ascending, Hz
    std::array<bool, kMtEdiComponentCount> has{};
    // Values by MtEdiName, each in the order of `frequencies`; only the
    // vectors of the requested data type are filled. A missing value is
    // ZR_NULL_VALUE (a non-finite one is written as missing too).
    std::array<std::vector<double>, kMtEdiNameCount> values;
    // What the reader clipped or could not use in the file, for the user.
    QStringList notes;
};

// Reads one file; false when it cannot be opened (the site is then left as
// it was given).
using MtEdiSiteReader = std::function<bool(const QString& path, MtEdiDataType type, MtEdiSite& site)>;
// The reader over the EDI file reader.
MtEdiSiteReader EdiFileSiteReader();

// The title written for a file: its name without folder and without the
// part from its last full stop ("site07.edi" -> "site07", "a.b.edi" ->
// "a.b"); empty for a name without a full stop.
QString MtEdiFileTitle(const QString& path);

// Decimal places of the frequency elements: enough to show four significant
// digits of the smallest positive frequency, and at least 2 (0.0101 -> 5,
// 1.5 -> 3, 100 -> 2). The import widens them when a later site has smaller
// frequencies. Frequencies that are not positive and finite are passed over;
// with none left the result is 2; it is at most kMaxFrequencyDecimals.
inline constexpr int kMaxFrequencyDecimals = 15;
int MtEdiFrequencyDecimals(const std::vector<double>& frequencies);

// Line type and number from a typed line name: the type is the one the
// name's first letter gives; the number is the name without that letter,
// except for a "Defined" name that does not begin with "D" or "d", which is
// the number whole ("L12" -> Line 12, "D7" -> Defined 7, "Site3" -> Defined
// Site3).
void MtEdiLineName(const QString& name, QString& type, QString& number);

// More frequencies than this in one file are refused: every frequency is a
// column of each of up to thirty-one arrays.
inline constexpr int kMaxEdiFrequencies = 4096;

struct MtEdiImportResult {
    enum Outcome {
        Written,    // the line was written and made current
        StayOpen,   // refused before writing began; the database is as it was
        Cancelled,  // the user cancelled; the database is as it was before
        Failed,     // failed while writing; the database is as it was before
    };
    Outcome outcome = StayOpen;
    QString message;         // why, for StayOpen, Cancelled and Failed
    QStringList unreadable;  // files left out (could not be opened or refused)
    QStringList notes;       // "file: note" for files read with parts left out
    int line = -1;           // the line written
    int rows = 0;
};

class ZrMtEdiWriter {
public:
    explicit ZrMtEdiWriter(ZrDataBase& db);

    void SetReader(MtEdiSiteReader reader) { m_reader = std::move(reader); }
    // begin(caption, 500) when writing begins, step(files done, files) after
    // each row (false: the user cancelled), end() at every end after begin.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // Called once when the layout exists and the rows are about to be written
    // (the dialog hides itself there); not called when refused before.
    void SetOnWritingBegins(std::function<void()> begins) { m_begins = std::move(begins); }

    // Imports `files` (in order; at least one) as one new line.
    MtEdiImportResult Write(const QStringList& files, const MtEdiColumns& columns, MtEdiDataType type);

private:
    ZrDataBase& m_db;
    MtEdiSiteReader m_reader;
    zr::ZrToolProgress m_progress;
    std::function<void()> m_begins;
};

} // namespace zr::mt
