#pragma once
// The geometry builders of the pseudo-3-D sections: each turns one
// parameter set into section geometry in world coordinates (Labels, Curves,
// Cells, the end points and the vertical range) and marks it built.
//
// Builders touch no page and no window; they may run on a worker thread
// when the set's Database is set beforehand (on the user-interface thread)
// and the progress callback is safe there. Each column of the line is read
// once with the bulk read.
#include <QString>
#include <QtGlobal>

#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/SectionIdwGridder.h"

namespace zr::pseudo3d {

// The pseudo-3-D dialog's settings a build follows (a base is 10 when its
// box is off).
struct Pseudo3DBuildSettings {
    int XYLog = 0;
    int ZLog = 0;
    double XYBaseLog = 10.0;
    double ZBaseLog = 10.0;
    int VerticalAxisType = 0;   // 0 "Regular Array", 1 "Depth Array"
};

enum class Pseudo3DBuildStatus {
    Built,
    WrongKind,          // the set is of another kind: left untouched
    NoDatabase,         // the database of DBPath is not open
    NoLine,             // no line index, or the line does not exist
    NoXChannel,
    NoValidPoint,
    Degenerate,         // grid: all distances or all vertical values coincide
    MeshTooLarge,       // grid: more than 10^8 nodes
    BinFailed,          // grid: the bins could not be made
    TemplateUnreadable, // curves: the colour template cannot be read
    Cancelled,
};

struct Pseudo3DBuildResult {
    Pseudo3DBuildStatus Status = Pseudo3DBuildStatus::Built;
    // Words for the user naming the line or file (English or Chinese by the
    // current language); empty when built.
    QString Message;
    bool Ok() const { return Status == Pseudo3DBuildStatus::Built; }
};

// True when the set needs building with these settings: not built, or one
// of the settings it was built with differs (the bases compared only while
// their box is on, the axis type only while the vertical log is on).
bool NeedsPseudo3DBuild(const Pseudo3DBase& set, const Pseudo3DBuildSettings& settings);

// Resistivity-depth section: one cell per point and depth element.
Pseudo3DBuildResult BuildCdiSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set,
                                    const Pseudo3DProgress& progress = {});
// Section grid: one cell per node of an inverse-distance grid.
Pseudo3DBuildResult BuildGridSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set,
                                     const Pseudo3DProgress& progress = {});
// Section curves: one polyline per column; array elements take their
// colours from the template at `colorTemplatePath`, stretched or thinned to
// their number (an empty template gives black).
Pseudo3DBuildResult BuildCurveSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set,
                                      const QString& colorTemplatePath, const Pseudo3DProgress& progress = {});
// The builder of the set's kind.
Pseudo3DBuildResult BuildPseudo3DSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set,
                                         const QString& colorTemplatePath, const Pseudo3DProgress& progress = {});

} // namespace zr::pseudo3d
