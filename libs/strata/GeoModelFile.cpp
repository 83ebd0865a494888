/*
 * Puts a name and version tag in front of the model's own data and checks that tag before the
 * model reads anything. Saving runs the same function inside the atomic writer.
 */
#include "libs/strata/GeoModelFile.h"

#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"

namespace zr::strata {

GeoModelFileRead SerializeGeoModelFile(CArchive& ar, ZrGeoModelBase& model)
{
    if (ar.IsStoring()) {
        ar << QStringLiteral("ZoralGeoModel_1.0.0");
        model.Serialize(ar);
        return GeoModelFileRead::Ok;
    }
    QString tag;
    ar >> tag;
    QString name;
    int version = 0;
    ParseVersionTag(tag, name, version);
    if (name.compare(QStringLiteral("ZoralGeoModel"), Qt::CaseInsensitive) != 0 || version > kGeoModelFileVersion)
        throw CArchiveException(CArchiveException::badSchema, tag);
    // Newer versions have already thrown, so only 10000 gets past this point to the model.
    if (version <= 9999)
        return GeoModelFileRead::UnreadableVersion;
    model.Serialize(ar);
    return GeoModelFileRead::Ok;
}

bool WriteGeoModelFile(const QString& path, ZrGeoModelBase& model, QString* error)
{
    return WriteFileAtomically(path, [&model](CArchive& ar) { SerializeGeoModelFile(ar, model); }, error);
}

} // namespace zr::strata
