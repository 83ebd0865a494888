#pragma once
// The two things the statistics tools hand to the rest of the system, each
// through a replaceable function so that tests run without them:
//   - opening a finished report with the program the desktop associates
//     with it;
//   - choosing a projected coordinate system (the coordinate-system dialog
//     lives in a library built on this one and hooks itself in here).
#include <QString>

#include <functional>

namespace zrstat {

// Opens `path` with the desktop's program for it. The default uses
// QDesktopServices::openUrl; returns whether it was handed over.
using ZrReportOpener = std::function<bool(const QString& path)>;
bool OpenReport(const QString& path);
// An empty function restores the default.
void SetReportOpener(ZrReportOpener opener);

// Asks for a projected coordinate system: true with its name and proj4 text
// when one was chosen, false when the user cancelled. Without a chooser
// hooked in nothing is chosen.
using ZrProjectedSystemChooser = std::function<bool(QString& name, QString& proj4)>;
bool ChooseProjectedSystem(QString& name, QString& proj4);
void SetProjectedSystemChooser(ZrProjectedSystemChooser chooser);

} // namespace zrstat
