#pragma once
// The project file (".zr"): a text file that lists the documents of a
// project, the splitter heights and profile curve groups of every database
// window, the active document and four free-text project parameters.
//
// Layout, every line ending in CR LF, text in UTF-8 (GBK accepted on read):
//   [Database]      DatabaseFilePath=<path>|h0,h1,h2,h3,h4,h5
//                   ChartParam=<path>|row,n,c1..cn,,m,k1..km,9 ints,%f,link
//   [GRD] [MAP] [Section] [Composite] [3D] [GeoModel]   <Key>FilePath=<path>
//   [Select]        Selected=<absolute path or empty>
//   [ProjectParam]  ProjectCompany= ProjectCreateData= ProjectHandler= ProjectNotes=
//   [END]
// followed by spaces up to byte 20000. Paths inside the project folder are
// stored relative to it, so a project moves with its folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One line of the project file that names a document or a curve group.
struct ZrFileParam {
    // 0 database, 1 curve group ("ChartParam"), 2 grid, 3 map, 4 3-D map,
    // 5 section map, 6 integrated map, 7 geological model.
    int type = 0;
    // The line's value; a relative path has the project folder put in front.
    QString value;
    // 0 open the saved file, 1 open the unsaved copy, 2 the file does not
    // exist; always 0 for curve groups.
    int status = 0;

    bool operator==(const ZrFileParam&) const = default;
};

namespace zr {

enum ZrProjectEntryType {
    kProjectDatabase = 0,
    kProjectChartParam = 1,
    kProjectGrid = 2,
    kProjectMap = 3,
    kProjectScene3D = 4,
    kProjectSection = 5,
    kProjectIntegrated = 6,
    kProjectGeoModel = 7,
};

enum ZrProjectStatus {
    kProjectOpenSaved = 0,
    kProjectOpenCopy = 1,
    kProjectMissing = 2,
};

// One curve group of one profile pane of a database window.
struct ZrProjectChartGroup {
    int row = 1;  // splitter row of the pane, 1 to 5
    std::vector<int> channels;
    std::vector<std::int32_t> colors;  // COLORREF values
    int breakAtNull = 0;
    int decimate = 0;
    int lineType = 0;
    int lineWidth = 0;
    int curveType = 0;
    int dataId = 0;
    int symbol = 0;
    int symbolSize = 0;
    int log = 0;
    double logBase = 10.0;
    int yAxisLink = 0;

    bool operator==(const ZrProjectChartGroup&) const = default;
};

struct ZrProjectDatabase {
    QString path;
    std::array<int, 6> heights{};  // ideal heights of splitter rows 0 to 5
    std::vector<ZrProjectChartGroup> groups;  // rows 1 to 5, in pane and group order

    bool operator==(const ZrProjectDatabase&) const = default;
};

// The four free-text parameters of a project.
struct ZrProjectParams {
    QString company;
    QString createDate;
    QString handler;
    QString notes;

    bool operator==(const ZrProjectParams&) const = default;
};

// What a project file holds, in the order it is written; each list in
// workspace-tree order. Paths are absolute (or foreign: a Windows drive path
// kept as it was read).
struct ZrProjectContent {
    std::vector<ZrProjectDatabase> databases;
    QStringList grids;
    QStringList maps;
    QStringList sections;
    QStringList composites;
    QStringList scenes3D;
    QStringList geoModels;
    QString selected;  // the active document's path, or empty
    ZrProjectParams params;

    bool operator==(const ZrProjectContent&) const = default;
};

// What the reader found. A parameter missing from the file stays unset.
struct ZrProjectReadResult {
    std::vector<ZrFileParam> entries;
    QString selected;
    std::optional<QString> company;
    std::optional<QString> createDate;
    std::optional<QString> handler;
    std::optional<QString> notes;
};

// How the reader decides a document's status; both take the document's
// path. Defaults: a regular file exists there; no leftover copy.
struct ZrProjectProbe {
    std::function<bool(const QString&)> fileExists;
    std::function<bool(const QString&)> hasLeftoverCopy;
};

class ZrProjectFile {
public:
    // The block of spaces a project file is padded to.
    static constexpr int kBlockSize = 20000;
    // Limits that keep a damaged file from costing more than it should.
    static constexpr qint64 kMaxLineBytes = qint64(1) << 20;
    static constexpr qint64 kMaxProjectBytes = qint64(16) << 20;

    // The bytes of a project file for `content`, paths made relative to
    // `folder` (ending with '/') when they lie inside it. False, with a
    // message, when a text cannot be stored on one line (a path holding a
    // line break); line breaks in the parameters become spaces.
    static bool Compose(const ZrProjectContent& content, const QString& folder, QByteArray& bytes, QString& error);

    // Writes `bytes` to `path` whole or not at all: a temporary file beside
    // it is written, flushed to the disk and renamed over the old file, so a
    // failure leaves the previous file as it was.
    static bool Save(const QString& path, const QByteArray& bytes, QString& error);

    // The records appended past the block of the project file at `path`
    // (from its first '[' past byte kBlockSize to its end), to be written
    // after a new block; empty when there are none, the file cannot be read,
    // or its project text itself runs past the block (it had no room).
    static QByteArray RecordsAfterBlock(const QString& path);

    // Reads the project file at `path`, relative paths resolved against
    // `folder`. False, with a message naming the file, when it cannot be
    // opened or is damaged (binary, a line too long, too large, cut short
    // before "[END]"); `result` is then left empty.
    static bool Load(const QString& path, const QString& folder, const ZrProjectProbe& probe,
                     ZrProjectReadResult& result, QString& error);
    // The same for bytes already read; `name` is used in messages.
    static bool Parse(const QByteArray& bytes, const QString& folder, const ZrProjectProbe& probe,
                      ZrProjectReadResult& result, QString& error, const QString& name = QString());

    // A stored path made absolute: backslashes read as '/', a relative path
    // put after `folder`; Windows drive and share paths ("C:\x", "\\srv\x")
    // are kept as given.
    static QString ResolvePath(const QString& stored, const QString& folder);
    // A path as it is stored: relative when `folder` is one of its leading
    // folders, unchanged otherwise.
    static QString StoredPath(const QString& path, const QString& folder);
    // True for "C:\..." / "C:/..." and "\\server\..." paths.
    static bool IsForeignAbsolute(const QString& path);

    // The value of a "DatabaseFilePath" entry: the path and, when all six
    // are present, the heights. False when the value has no path.
    static bool ParseDatabaseValue(const QString& value, QString& path, std::optional<std::array<int, 6>>& heights);
    // The value of a "ChartParam" entry: the database path and the group.
    // False for a line that is too short, whose counts announce more items
    // than it holds, or whose row or channel count is out of range.
    static bool ParseChartParam(const QString& value, QString& path, ZrProjectChartGroup& group);

    // What a save must keep of what was read but could not be opened: the
    // entries of status 2 and the curve groups of those databases.
    static std::vector<ZrFileParam> MissingEntries(const std::vector<ZrFileParam>& entries);
    // The entries the user could not open (status 2), put back into
    // `content` after the open documents of their kind unless a document of
    // that path is already listed, so a save keeps them in the project.
    static void AppendMissing(const std::vector<ZrFileParam>& missing, ZrProjectContent& content);
};

} // namespace zr
