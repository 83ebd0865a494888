#pragma once
// The pseudo-3-D sample: a section map (Pseudo3D.zsec) holding the oblique
// map of the resistivity-depth sections of the EM sample's four lines, made
// by the pseudo-3-D map's own creation, with the colour template of the
// integrated map ("Section.tbl" in the same folder).
#include <QString>

namespace zr {

bool WriteSamplePseudo3D(const QString& folder, QString& error);

} // namespace zr
