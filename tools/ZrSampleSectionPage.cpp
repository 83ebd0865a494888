/*
 * Provides the common steps for making section maps: sorting a line's columns by role, creating a
 * page with its main view, and fitting and saving the finished page. A page is created first,
 * filled by the caller, then handed over for saving, which takes ownership, so the caller cannot
 * draw on it afterwards.
 */
#include "tools/ZrSampleSectionPage.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrSecBasemap.h"
#include "section/view/CSecDoc.h"

#include <QFileInfo>

#include <utility>

namespace zr {

bool FindSampleEmColumns(ZrLine& line, SampleEmColumns& out)
{
    // The array label is tested before the name, so an array column named X is not taken for the
    // plan X. Indexes are appended to `out`, which should therefore come in fresh; if a plain name
    // occurs twice, the later column wins.
    for (int c = 0; c < line.GetChannelCount(); ++c) {
        const ZrChannel* channel = line.GetChannel(c);
        if (!channel)
            continue;
        const QString name = channel->GetChannelName();
        const QString array = channel->GetChannelArrayLabel();
        if (array == QLatin1String("Depth"))
            out.depths.push_back(c);
        else if (array == QLatin1String("Res"))
            out.values.push_back(c);
        else if (array == QLatin1String("Time"))
            out.times.push_back(c);
        else if (array == QLatin1String("Decay"))
            out.decays.push_back(c);
        else if (name == QLatin1String("X"))
            out.x = c;
        else if (name == QLatin1String("Y"))
            out.y = c;
        else if (name == QLatin1String("Elev"))
            out.elevation = c;
    }
    // Elevation, times and decays are optional: a missing elevation stays -1 and the other two
    // stay empty.
    return out.x >= 0 && out.y >= 0 && !out.depths.empty() && out.depths.size() == out.values.size();
}

std::unique_ptr<model::ZrSecBasemap> NewSampleSectionPage(const QString& path, const QString& paper, bool landscape,
                                                          double width, double height, double margin)
{
    auto page = std::make_unique<model::ZrSecBasemap>();
    page->SetFilePath(path);
    model::PageSetupParam setup;
    setup.strPaperName = paper;
    setup.nLayout = landscape ? 1 : 0;
    setup.dWidth = width;
    setup.dHeight = height;
    setup.dTopMargin = setup.dLeftMargin = setup.dBottomMargin = setup.dRightMargin = margin;
    page->SetPageSetup(setup);
    page->SetScale(1.0, 1.0);
    // The box takes left, right, bottom, top: paper of 29.7 x 21 with margin 1 gives 1 to 28.7
    // across and 1 to 20 up.
    const model::D2DBox mainRect(margin, width - margin, margin, height - margin);
    page->SetPageRect(mainRect);
    page->SetMapDataRect(mainRect);
    page->FindOrAddView(QFileInfo(path).fileName(), -1, mainRect, model::kViewKindMain, model::kSecTreeImageMain);
    return page;
}

bool SaveSampleSectionPage(std::unique_ptr<model::ZrSecBasemap> page, const QString& path, QString& error)
{
    if (model::MapDrawContext* dc = page->GetDrawContext()) {
        // 96 / 2.54 is about 37.8 pixels per cm, so the 740 pixel window spans about 19.6 cm
        // before fitting.
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        // A page with no extent, or an empty one, is saved without being fitted.
        if (const model::D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            model::nav::FitFullPage(*dc, *full, model::ZrRect{0, 0, 740, 560});
    }
    CSecDoc doc;
    doc.OnNewDocument();
    // `page` is null from here on, so the fitting has to come before this.
    doc.SetSectionMap(std::move(page));
    if (!doc.OnSaveDocument(path)) {
        error = doc.LastError();
        return false;
    }
    doc.OnCloseDocument();
    return true;
}

} // namespace zr
