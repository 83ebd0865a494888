#include "tools/ZrSampleSurveyMap.h"

#include <memory>

#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/newmap/NewMapLayout.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrText.h"
#include "tools/ZrSampleArrayProfile.h"
#include "tools/ZrSampleGradedLegends.h"
#include "tools/ZrSampleGradedSymbols.h"
#include "tools/ZrSampleSheet.h"

namespace zr {

bool LayOutSurveyPage(model::ZrBasemap& page, const model::D2DBox& range, const QString& templateName,
                      QString& error)
{
    // As the new-map page does it: the proposed scale shown with two
    // decimals and read back from that text.
    newmap::NewMapLayout layout;
    layout.typedRange = range;
    layout.mapRange = range;
    layout.lonLat = false;
    layout.templateName = templateName;
    layout.unitName = QStringLiteral("m");
    layout.scale = Atof(Format("%0.2f", newmap::ProposeScale(range, templateName, layout.unitName)));
    if (!newmap::LayOutNewMap(page, layout)) {
        error = QStringLiteral("Template %1 or its paper is missing, or no scale fits the range.").arg(templateName);
        return false;
    }
    return true;
}

bool WriteSampleSurveyMap(const QString& surveyPath, const QString& mapPath, QString& error)
{
    ZrDataBase survey;
    if (!survey.ReadFile(surveyPath)) {
        error = survey.GetLastError();
        return false;
    }
    for (int e = 0; e < survey.GetLineCount(); ++e)
        survey.SelectLine(e, true);
    const model::D2DBox range = SurveyExtent(survey);
    if (range.IsEmpty()) {
        error = QStringLiteral("%1 holds no readings.").arg(surveyPath);
        return false;
    }

    auto page = std::make_unique<model::ZrBasemap>();
    page->SetFilePath(mapPath);
    if (!LayOutSurveyPage(*page, range, QStringLiteral("Portrait A4"), error))
        return false;
    page->SetCoordinateSystem(survey.GetProjName(), survey.GetProjParam());
    page->ViewVisible(model::kViewData) = true;

    // The layers go on as the map commands put them there.
    mapdlg::MapLayerBuild builder(nullptr, *page);
    builder.SetQuestion([](const QString&, const QString&) { return false; });

    // The lines, labelled with their numbers at both ends.
    items::LinePathParam lines;
    lines.LineColor = 0x404040;
    lines.LineThick = 0.1;
    lines.LabelFromat = 2;
    lines.LineDirection = 0;
    lines.CompassDirection = 0;
    lines.FontSize = 1.8;
    if (plots::PlaceLinePaths(builder, survey, lines) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The survey lines of %1 could not be drawn.").arg(surveyPath);
        return false;
    }
    // A dot at every station that measured the total field.
    plots::PointPositionParam stations;
    stations.maskChannel = survey.GetChannelIndex(QStringLiteral("Mag"));
    stations.symbolIndex = 1; // "Dot"
    stations.size = 0.3;
    stations.symbolColor = 0x804000; // dark blue (colours are 0xBBGGRR)
    stations.fillColor = 0x804000;
    if (stations.maskChannel < 0
        || plots::PlacePointSymbols(builder, survey, QStringLiteral("Mag"), stations) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The stations of %1 could not be drawn.").arg(surveyPath);
        return false;
    }
    if (!AddSampleGradedSymbols(builder, survey, error))
        return false;
    if (!PostSampleTotalField(builder, survey, 1.2, 0x0000C0, 0.5, error))
        return false;
    // The graded legends go last: they look for paper nothing else covers.
    if (!AddSampleArrayProfile(builder, survey, error) || !AddSampleGradedLegends(builder, *page, error))
        return false;

    // Saved as a user would leave it: the whole page fitted into a window of
    // 800 x 540 pixels at 96 dots per inch.
    if (model::MapDrawContext* dc = page->GetDrawContext()) {
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        if (const model::D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            model::nav::FitFullPage(*dc, *full, model::ZrRect{0, 0, 800, 540});
    }
    CMapDoc doc;
    doc.OnNewDocument();
    doc.SetBasemap(std::move(page));
    if (!doc.OnSaveDocument(mapPath)) {
        error = doc.LastError();
        return false;
    }
    doc.OnCloseDocument();
    return true;
}

} // namespace zr
