#pragma once
// Section polygon (".sply") and section polyline (".sline") files read into
// the bodies of the 3-D vector body and vector surface layers. The files are
// read by the section files' one reader (section/layers/SectionOutlineFiles),
// with record lines taken in pieces of kSectionRecordPiece characters; what
// it gives is turned into VectorBody records and merged, by body name
// compared ignoring case, into the list the dialog prepares. No widgets: the
// dialogs show the returned messages.
#include "scene3d/vector/VectorRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zr::scene3d {

// Appends the polygons of one section polygon file to `bodies`: a polygon
// whose body name (ignoring case) is already in the list joins that body
// (its colour field is not used), else a new body with its name and colour
// is appended. Returns an empty text, or the user's message naming the file
// ("Failed to open polygon file %s!", "Polygon file %s format error!", the
// latter with the line for vertices that do not parse); then nothing of the
// file was added.
QString SectionPolygonReader(std::vector<VectorBody>& bodies, const QString& path);
// The same for a section polyline file ("Section polyline file %s format
// error!" for a file of another kind).
QString SectionPolylineReader(std::vector<VectorBody>& bodies, const QString& path);

// Orders the sections of every body by their identifiers in the logical
// order of ZoralTools::StrCmpLogical (digit runs by value, letters ignoring
// case), ascending. Sections whose identifiers compare equal end in the
// order of the exchange procedure the files' users know (each position
// against every later one, swapped when greater).
void SortSectionsByName(std::vector<VectorBody>& bodies);

// One batch of the dialogs' Browse: clears `bodies`, reads each distinct
// path once in the given order (polygons or polylines), then sorts the
// sections. Returns the messages of the files that failed, in order; the
// bodies of the other files stay.
QStringList ReadSectionFileBatch(std::vector<VectorBody>& bodies, const QStringList& paths, bool polygons);

} // namespace zr::scene3d
