#pragma once
// The section polyline file (".sline") and the section polygon file
// (".sply"): outlines digitised on the sections of a section map, exported
// in survey coordinates for the 3-D tools that join the outlines of one
// group across sections. This is the one writer and the one reader of both
// formats (QtCore only, no page needed).
//
// Layout, one record a line, fields separated by "," without blanks or
// quoting, every line ending in CR LF:
//   SectionLine_2.0 | SectionPolygon_2.0        the tag
//   N                                           the number of items
//   then N times:
//     name,vertexCount,group,colour,parentView,view
//     X,Y,value                                 vertexCount lines, "%lf"
// Version 1.0 files (still read, never written) carry five numbers per
// vertex, of which the last three are X, Y and value. Text fields are
// written as UTF-8; a field that is not valid UTF-8 is read as GBK.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zr::section {

// Which of the two files: polylines or polygons. They differ in tag,
// extension and the least number of vertices of an item.
enum class SectionOutlineKind { Polyline, Polygon };

// "SectionLine_2.0" / "SectionPolygon_2.0".
QByteArray SectionOutlineTag(SectionOutlineKind kind);
// ".sline" / ".sply".
QString SectionOutlineExtension(SectionOutlineKind kind);
// The fewest vertices of an item that is written: 1 for a polyline, 3 for a
// polygon.
int SectionOutlineMinVertices(SectionOutlineKind kind);

// One vertex in survey coordinates: X, Y and the section's vertical value
// (elevation, depth or whatever the section plots) at that point.
struct SectionOutlineVertex {
    double X = 0.0;
    double Y = 0.0;
    double Value = 0.0;
    friend bool operator==(const SectionOutlineVertex&, const SectionOutlineVertex&) = default;
};

// One item to write: an outline of a section view with its names and
// colour (COLORREF, red in the low byte: the line colour of a polyline,
// the fill colour of a polygon), vertices in their drawing order; a
// polygon's ring without a closing vertex.
struct SectionExportItem {
    QString ParentViewName;
    QString ViewName;
    QString Name;
    QString GroupName;
    int Colour = 0;
    std::vector<SectionOutlineVertex> Vertices;
};

// What a write did. Written is true only when the target was replaced.
struct SectionOutlineWriteReport {
    bool Written = false;
    int ItemsWritten = 0;
    // One line per item left out because a text field would not read back
    // (it names the item and the field).
    QStringList Refused;
    // Why nothing was written; empty when the file was.
    QString Error;
};

// Writes `items` in order to `path` as a version 2.0 file of `kind`,
// through a temporary file beside it renamed over the target, so that a
// failed or cancelled write leaves the old file as it was.
// Items are left out when:
//  - they have fewer vertices than the kind needs (1 for a polyline, 3 for
//    a polygon), silently;
//  - a text field (name, group, parent view or view name) holds "," or a
//    line break or is blank, or the name begins with "/" (the file would
//    read back with shifted fields, a comment or a lost item): listed in
//    Refused.
// When every item is left out nothing is written and Error says so.
// `keepGoing`, when given, is asked before each item with the items done
// so far; false cancels the write (nothing written, Error says so).
bool WriteSectionOutlineFile(const QString& path, SectionOutlineKind kind, const std::vector<SectionExportItem>& items,
                             SectionOutlineWriteReport& report,
                             const std::function<bool(int done, int total)>& keepGoing = {});

// The file's bytes for the items that pass the checks above (nothing left
// out is written); what WriteSectionOutlineFile puts on the disk.
QByteArray SectionOutlineFileBytes(SectionOutlineKind kind, const std::vector<SectionExportItem>& items,
                                   SectionOutlineWriteReport* report = nullptr);

// ---- reading ------------------------------------------------------------

// One item read: the outline on one section.
struct SectionOutlineSection {
    QString Name;
    QString ParentViewName;
    QString ViewName;
    std::vector<SectionOutlineVertex> Vertices;
};

// The items of one group across sections, in file order: the group name
// and colour of the group's first item.
struct SectionOutlineBody {
    QString GroupName;
    int Colour = 0;
    std::vector<SectionOutlineSection> Sections;
};

enum class SectionOutlineReadStatus {
    Ok,        // Bodies hold what the file gives (possibly nothing)
    NoFile,    // the file could not be opened
    WrongTag,  // not a section polyline / polygon file of a known version
    Damaged,   // an item's vertices are missing or not numbers
};

struct SectionOutlineReadResult {
    SectionOutlineReadStatus Status = SectionOutlineReadStatus::Ok;
    // The user's message for any status but Ok.
    QString Message;
    // 10 or 20 once the tag was read, else 0.
    int Version = 0;
    // Damaged: the line (from 1) where the vertex that failed was looked for.
    int Line = 0;
    // Item headers read, including those too short to describe an item.
    int ItemsRead = 0;
    // Bodies in the order their groups first appear; empty unless Ok.
    std::vector<SectionOutlineBody> Bodies;
};

// Reads a file of `kind`.
//  - Blank lines and lines whose first non-blank character is "/" are
//    skipped before the tag, the count and each item header. Those lines
//    are trimmed and split at ","; the remainder after each comma is
//    trimmed again, and an empty field (",," or a leading comma) ends the
//    split, the rest becoming the last field.
//  - The tag's first 15 (polyline) or 18 (polygon) characters must be the
//    1.0 or 2.0 tag of the kind, in any case. No line at all reads nothing.
//  - The count (a leading integer) bounds the headers read; the end of the
//    file ends them early and keeps what was read.
//  - A header of fewer than six fields counts as an item but describes
//    none: no vertices are read for it. Fields beyond the sixth are ignored.
//  - A header's vertex count is never trusted: vertices are read one by
//    one, numbers separated by "," (white space may follow a comma, not
//    precede it), white space and line breaks between vertices. A vertex
//    missing or not a number makes the file Damaged, naming the item.
//  - Cleaning: a vertex that equals the vertex read just before it (each
//    component closer than 2.220446049250313e-16) is dropped, so a run of
//    such vertices keeps its first; for a polygon a last vertex equal to the
//    first is dropped. Items left with fewer than 2 (polyline) or 3
//    (polygon) vertices are dropped.
//  - Kept items join bodies by group name, compared case-insensitively.
//  - recordPiece: 0 reads every record line whole; a positive length reads
//    a longer record line as several records of that many characters (the
//    line break not counted), as the 3-D vector readers do with
//    kSectionRecordPiece. Vertex lines are never cut.
SectionOutlineReadResult ReadSectionOutlineFile(const QString& path, SectionOutlineKind kind,
                                                qsizetype recordPiece = 0);
// The same on bytes in memory.
SectionOutlineReadResult ReadSectionOutlineBytes(const char* data, qsizetype size, SectionOutlineKind kind,
                                                 qsizetype recordPiece = 0);
inline SectionOutlineReadResult ReadSectionOutlineBytes(const QByteArray& bytes, SectionOutlineKind kind,
                                                        qsizetype recordPiece = 0)
{
    return ReadSectionOutlineBytes(bytes.constData(), bytes.size(), kind, recordPiece);
}

// The record piece of the 3-D vector body and surface readers: a record
// line longer than this is read as several records.
inline constexpr qsizetype kSectionRecordPiece = 2047;

} // namespace zr::section
