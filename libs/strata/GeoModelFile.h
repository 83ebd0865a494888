#pragma once
// A geological-model file (".zrGModel"): the archive string
// "ZoralGeoModel_1.0.0", then the model's own part to the end of the file.
// The model window's document and the sample writer both go through here.
#include <QString>

class CArchive;

namespace zr::strata {

class ZrGeoModelBase;

inline constexpr int kGeoModelFileVersion = 10000; // 1.0.0

enum class GeoModelFileRead {
    Ok,
    // The tag's version is older than any readable one (0.x): nothing of the
    // model was read.
    UnreadableVersion,
};

// Writes the tag and the model, or reads them: a tag of another name (letter
// case aside) or a newer version throws CArchiveException (bad schema); the
// model part's own failures throw too and leave the model as it was.
GeoModelFileRead SerializeGeoModelFile(CArchive& ar, ZrGeoModelBase& model);

// Writes the whole file atomically. False (with `error`) when nothing was
// written.
bool WriteGeoModelFile(const QString& path, ZrGeoModelBase& model, QString* error = nullptr);

} // namespace zr::strata
