#pragma once
// The tag that heads an item's own record: "Name_a.b.c".
#include <QString>

class CArchive;

namespace zr::items {

// Reads the tag, compares its name with `name` without regard to case and
// returns its version number ((a*100)+b)*100+c. Another name, or a version
// above `newestVersion`, throws the archive's bad-schema exception.
int ReadItemRecordTag(CArchive& ar, const QString& name, int newestVersion);

} // namespace zr::items
