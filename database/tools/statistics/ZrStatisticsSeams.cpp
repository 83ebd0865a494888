/*
 * Keeps one replaceable function for opening a finished report and one for choosing a projected
 * coordinate system, and forwards each call to whichever is installed. Without an opener the
 * desktop is asked, except in unattended or scripted runs; without a chooser the caller's strings
 * stay untouched.
 */
#include "database/tools/statistics/ZrStatisticsSeams.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/ZrUiSeams.h"

namespace zrstat {

namespace {

ZrReportOpener& statSeamOpener()
{
    // Created on first use, so a hook may be installed even during static initialisation of
    // another source file.
    static ZrReportOpener opener;
    return opener;
}

ZrProjectedSystemChooser& statSeamChooser()
{
    static ZrProjectedSystemChooser chooser;
    return chooser;
}

} // namespace

bool OpenReport(const QString& path)
{
    if (statSeamOpener())
        return statSeamOpener()(path);
    // Nobody could look at it in an unattended run.
    if (zr::ZrUiScript::IsUnattended() || zr::ZrUiScript::IsScripted())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetReportOpener(ZrReportOpener opener)
{
    statSeamOpener() = std::move(opener);
}

bool ChooseProjectedSystem(QString& name, QString& proj4)
{
    if (!statSeamChooser())
        return false;
    return statSeamChooser()(name, proj4);
}

void SetProjectedSystemChooser(ZrProjectedSystemChooser chooser)
{
    statSeamChooser() = std::move(chooser);
}

} // namespace zrstat
