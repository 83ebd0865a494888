#pragma once
// Creation of a pseudo-3-D map on a section page: the sections turned into
// ordinary features (one group per section, drawn from the farthest to the
// nearest), the box of axes and, with a common colour bar, one legend,
// inside a group view and a map view sized to the picture.
//
// Creation has two halves. ComputePseudo3DSections reads the lines and
// builds (and grids) the sections that need it, then derives the colour
// classes: it touches no page and may run on a worker thread, its progress
// reported through the callback. PlacePseudo3DMap runs on the user-interface
// thread (inside the caller's edit scope of the section document): it makes
// every feature off the page, with the global progress display stepped at
// most every 50 ms and its Cancel, and only when all are made puts the
// views, groups and legend on the page with one record of the page's undo
// history. A cancel or a failure leaves page and history as they were.
#include "section/pseudo3d/Pseudo3DBuild.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zr::model {
class ZrSecBasemap;
}

namespace zr::pseudo3d {

// What the pseudo-3-D dialog gives the creation.
struct Pseudo3DMapSettings {
    QString groupName = QStringLiteral("Pseudo3D Map");
    QString mapName = QStringLiteral("Pseudo3D Map");
    // Logarithmic axes the sections are built with.
    Pseudo3DBuildSettings build;
    int colorBarMethod = kPseudo3DCommonBar;
    int transformMethod = kPseudo3DLinear;
    // The colour template's full path (see Pseudo3DTemplateName).
    QString templatePath;
    double xScale = 1.0;
    double yScale = 1.0;
    double zScale = 1.0;
    double inclination = 30.0; // degrees
    double declination = 30.0; // degrees
};

enum class Pseudo3DCreateStatus {
    Done,
    NoSection,     // the list is empty
    BuildFailed,   // a section could not be built; `failures` names it
    NoTemplate,    // the colour template cannot be read or holds no colour
    NoGeometry,    // no section has any geometry
    Cancelled,
};

struct Pseudo3DCreateResult {
    Pseudo3DCreateStatus status = Pseudo3DCreateStatus::Done;
    // Words for the user (English or Chinese by the current language);
    // empty when done.
    QString message;
    // "<line>: <why>" of each section that could not be built, list order.
    QStringList failures;
    // The views the map went into (Done only).
    int groupViewId = -1;
    int mapViewId = -1;
    QString groupViewName;
    QString mapViewName;
    bool Ok() const { return status == Pseudo3DCreateStatus::Done; }
};

// Worker half: builds every section whose geometry is missing or was built
// with other log settings (a section without a line is skipped), then the
// colour classes and each cell's colour. `progress` gets (step, total) and
// cancels with false; a cancelled section is marked unbuilt.
Pseudo3DCreateResult ComputePseudo3DSections(std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                             const Pseudo3DMapSettings& settings,
                                             const Pseudo3DProgress& progress = {});

// User-interface half, on sections ComputePseudo3DSections has made ready.
Pseudo3DCreateResult PlacePseudo3DMap(zr::model::ZrSecBasemap& page,
                                      const std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                      const Pseudo3DMapSettings& settings);

// Both halves on the calling thread.
Pseudo3DCreateResult CreatePseudo3DMap(zr::model::ZrSecBasemap& page,
                                       std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                       const Pseudo3DMapSettings& settings);

// The group name of a section: "Pseudo3D_" and the full name of its first
// line (its label's text when its database is not at hand).
QString Pseudo3DSectionGroupName(const Pseudo3DBase& section);

} // namespace zr::pseudo3d
