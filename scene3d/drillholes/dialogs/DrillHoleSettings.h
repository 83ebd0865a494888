#pragma once
// The remembered style, lithology and assay inputs of the drill-hole dialogs:
// the sections "DHLocus_Param", "DHGeoLithy" and "DHGeoAssay" of the 3-D
// settings file. Every value is text: integers and colours as decimal
// integers (a colour as the signed decimal of its 32-bit value), reals with
// six decimals, texts as they are. A key that is missing or empty leaves its
// field as it was.
//
// The loaders read from a section opened by the caller; the savers put their
// values into a section the caller writes (MapDialogSettings::Write), so a
// dialog writes each section in one save.
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>

#include <vector>

class ZrDataBase;

namespace zr::mapdlg {
class MapDialogSettings;
}

namespace zr::scene3d::drillholes {

inline constexpr const char* kDHLocusSection = "DHLocus";
inline constexpr const char* kDHLocusParamSection = "DHLocus_Param";
inline constexpr const char* kDHGeoLithySection = "DHGeoLithy";
inline constexpr const char* kDHGeoAssaySection = "DHGeoAssay";

// The text of a stored value as the older readers see it: at most 254
// characters.
QString DrillSettingText(const zr::mapdlg::MapDialogSettings& settings, const QString& key);

// The file name of a database path: the text after its last '\' or '/'.
QString DrillDatabaseFileName(const QString& path);

// The open database whose name (GetDbName) equals `name` as a whole,
// ignoring case; null entries are skipped; null when there is none.
ZrDataBase* FindOpenDatabase(const std::vector<ZrDataBase*>& openDatabases, const QString& name);

// "DHLocus_Param": Symbol, SymbolSize, clrSymbol, LabelSize, clrLabel,
// LocusWidth, clrLocus, LabelOffset, LabelFont, ScaleSpace, and the depth
// labels' DepthLabelSize and clrDepthLabel.
void LoadLocusParamSettings(const zr::mapdlg::MapDialogSettings& settings, DHLocusParam& param);
void SaveLocusParamSettings(zr::mapdlg::MapDialogSettings& settings, const DHLocusParam& param);

// "DHGeoLithy". The database named by "LithyDB" is looked up among
// `openDatabases`: when found the block takes it and its full path, else the
// block keeps its database and path. The pattern list is emptied first and
// refilled from "VeinCount" entries; an entry lacking any of its six keys is
// dropped and the following ones are still read.
void LoadLithySettings(const zr::mapdlg::MapDialogSettings& settings, DHGeoLithyParam& param,
                       const std::vector<ZrDataBase*>& openDatabases);
void SaveLithySettings(zr::mapdlg::MapDialogSettings& settings, const DHGeoLithyParam& param);

// "DHGeoAssay", by the same rules with "ElementCount" and three keys per
// element.
void LoadAssaySettings(const zr::mapdlg::MapDialogSettings& settings, DHGeoAssayParam& param,
                       const std::vector<ZrDataBase*>& openDatabases);
void SaveAssaySettings(zr::mapdlg::MapDialogSettings& settings, const DHGeoAssayParam& param);

} // namespace zr::scene3d::drillholes
