#pragma once
// The pseudo-3-D map's remembered inputs in the section map's settings file
// ("ZrSec_<map>.ini"): the global section "Sec_Pseudo3D" and one section
// "Sec_Pseudo3D_<n>" per listed section, numbered from 0 in list order.
//
// Reading trusts no count the file states: only the numbered sections and
// list keys the file really holds are read (below any stated count), so a
// damaged count costs nothing. A section of an unknown kind is skipped, and
// so is one whose database is not open: the rest are read and the paths of
// the databases not open are handed back for the message.
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ZrDataBase;

namespace zr {
class ZrIniFile;
}

namespace zr::pseudo3d {

// The texts of the dialog's global settings as the file keeps them (an
// empty text: the file held none, the control keeps its default).
struct Pseudo3DGlobalTexts {
    QString GroupName;
    QString MapName;
    QString XYLog;
    QString ZLog;
    QString XYBaseLog;
    QString ZBaseLog;
    QString ColorMode;
    QString TblName;
    QString DrawLegend;
    QString XScale;
    QString YScale;
    QString ZScale;
    QString DipAngle;
    QString DriftAngle;
};

inline const QString kPseudo3DSettingsSection = QStringLiteral("Sec_Pseudo3D");
// "Sec_Pseudo3D_<index>".
QString Pseudo3DSectionName(int index);

// Writes the global section and one section per set in list order, keys in
// their fixed order (a section rewritten as a whole, so its keys stay in
// that order). False when the file could not be written.
bool WritePseudo3DSettings(const QString& path, const Pseudo3DGlobalTexts& texts,
                           const std::vector<std::unique_ptr<Pseudo3DBase>>& sections);

// Finds the open database of a stored path (null: not open).
using Pseudo3DDatabaseLookup = std::function<ZrDataBase*(const QString& path)>;

struct Pseudo3DReadResult {
    Pseudo3DGlobalTexts texts;
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    // Stored paths of the databases not open, each once, in file order.
    QStringList missingDatabases;
    // Sections left out because their kind is unknown.
    int unknownKinds = 0;
};

// Reads the file (a missing file reads as empty texts and no sections).
Pseudo3DReadResult ReadPseudo3DSettings(const QString& path, const Pseudo3DDatabaseLookup& lookup);

// The message naming the databases that were not open; empty for none.
QString MissingDatabasesText(const QStringList& paths);

// One section's keys into `ini` / out of it (exposed for the tests of the
// key order). ReadPseudo3DSection answers null for an unknown kind.
void WritePseudo3DSection(ZrIniFile& ini, const QString& section, const Pseudo3DBase& set);
std::unique_ptr<Pseudo3DBase> ReadPseudo3DSection(const ZrIniFile& ini, const QString& section);

} // namespace zr::pseudo3d
