/*
 * Takes a record's leading string off the archive, splits it into name and version number, and
 * throws unless both suit the caller.
 */
#include "map/items/ItemRecordTag.h"

#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"

namespace zr::items {

int ReadItemRecordTag(CArchive& ar, const QString& name, int newestVersion)
{
    QString tag;
    ar >> tag;
    QString tagName;
    int version = 0;
    ParseVersionTag(tag, tagName, version);
    if (tagName.compare(name, Qt::CaseInsensitive) != 0)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("found \"%1\" where \"%2\" was expected").arg(tag, name));
    // A version equal to newestVersion still passes, and lower ones are returned for the caller to
    // handle.
    if (version > newestVersion)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" was written by a newer version").arg(tag));
    return version;
}

} // namespace zr::items
