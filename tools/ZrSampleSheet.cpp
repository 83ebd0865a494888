/*
 * Completes a laid-out map page by placing its fixed furniture first and then the layers read from
 * a survey database. One survey object, opened from the input's path, serves the line paths, the
 * total-field posting, the transmitter loops, the stacked profile and finally the contour mask.
 * The posting works on a thinned copy of that survey, while the loops and the mask take their size
 * from the extent of its readings. Each step that fails sets the error text and ends the run,
 * leaving on the page what was placed before it.
 */
#include "tools/ZrSampleSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/items/CEMWire.h"
#include "map/items/CLegend.h"
#include "map/items/CLinePathPlot.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapSurround.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/items/CPosting.h"
#include "map/items/CProfilePlot.h"
#include "map/items/CRefGridLine.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapHelpers.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/MaskPolygons.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "processing/emwire/EMWireSettings.h"

namespace zr {

// The three columns are copied into new channels, so the copy has its own channel indexes and a
// caller must look up Mag in it rather than reuse the survey's index. Both steps must be at least
// 1, since they are the loop increments and a zero would never advance.
bool ThinnedSurvey(ZrDataBase& survey, const QString& folder, int lineStep, int pointStep, ZrDataBase& thin,
                   QString& error)
{
    const int x = survey.GetXIndex();
    const int y = survey.GetYIndex();
    const int mag = survey.GetChannelIndex(QStringLiteral("Mag"));
    if (x < 0 || y < 0 || mag < 0) {
        error = QStringLiteral("%1 holds no X, Y and Mag columns.").arg(survey.GetDbPath());
        return false;
    }
    thin.SetDbPath(QDir(folder).filePath(QFileInfo(survey.GetDbPath()).fileName()));
    const int tx = thin.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int ty = thin.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int tm = thin.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    thin.SetXIndex(tx);
    thin.SetYIndex(ty);
    for (int e = 0; e < survey.GetLineCount(); e += lineStep) {
        ZrLine* line = survey.GetLine(e);
        const std::vector<double> xs = line->GetChannel(x)->GetChannelValues();
        const std::vector<double> ys = line->GetChannel(y)->GetChannelValues();
        const std::vector<double> ms = line->GetChannel(mag)->GetChannelValues();
        std::vector<double> px, py, pm;
        // Starting half a step in puts each kept reading in the middle of the stretch it stands
        // for and keeps labels off the line's start: a step of 100 takes readings 50, 150, 250 and
        // so on. The loop stops at the shortest of the three columns, so the kept values stay
        // paired. A line of 50 readings or fewer yields none at that step but is still added to
        // the copy.
        for (size_t p = size_t(pointStep / 2); p < xs.size() && p < ys.size() && p < ms.size(); p += size_t(pointStep)) {
            px.push_back(xs[p]);
            py.push_back(ys[p]);
            pm.push_back(ms[p]);
        }
        const int t = thin.AddLine(0, line->GetLineStyle(), line->GetLineNo());
        ZrLine* out = thin.GetLine(t);
        out->GetChannel(tx)->SetChannelData(px.data(), int(px.size()));
        out->GetChannel(ty)->SetChannelData(py.data(), int(py.size()));
        out->GetChannel(tm)->SetChannelData(pm.data(), int(pm.size()));
        thin.SelectLine(t, true);
    }
    return true;
}

// Goes over the survey's lines whether they are selected or not, passing over those without an X
// or Y channel. The box starts empty and grows point by point, so callers test IsEmpty before
// using its edges.
model::D2DBox SurveyExtent(ZrDataBase& survey)
{
    model::D2DBox box;
    const int x = survey.GetXIndex();
    const int y = survey.GetYIndex();
    for (int e = 0; e < survey.GetLineCount(); ++e) {
        ZrLine* line = survey.GetLine(e);
        if (!line || !line->GetChannel(x) || !line->GetChannel(y))
            continue;
        const std::vector<double> xs = line->GetChannel(x)->GetChannelValues();
        const std::vector<double> ys = line->GetChannel(y)->GetChannelValues();
        // A reading counts only when both coordinates are below the null value in magnitude; a
        // single null let through would stretch the box far beyond the survey.
        for (size_t i = 0; i < xs.size() && i < ys.size(); ++i)
            if (std::abs(xs[i]) < ZR_NULL_VALUE && std::abs(ys[i]) < ZR_NULL_VALUE)
                box.AddPoint(xs[i], ys[i]);
    }
    return box;
}

namespace {

// The total field along every line as a stacked profile: 600 nT to the
// page centimetre about the field's median, so that the strong body stays
// inside the map; red above the median and blue below, fading towards the
// line in six steps.
bool AddStackedProfile(model::ZrBasemap& page, ZrDataBase& survey, QString& error)
{
    // The profile reads the full survey rather than the thinned copy, so its curve keeps the
    // detail that the posting drops.
    const int mag = survey.GetChannelIndex(QStringLiteral("Mag"));
    if (mag < 0) {
        error = QStringLiteral("%1 holds no Mag column.").arg(survey.GetDbPath());
        return false;
    }
    items::ProfilePlotParam p;
    p.ProfileChannel = mag;
    // The scale is worked out from the page's X scale here, once, so the page must have its final
    // scale before this runs.
    p.ProfileScale = 600.0 / page.GetScaleX();
    // The median is a constant and is not computed from the readings; a survey with another field
    // level needs its own value, or the fills will lie almost wholly on one side of the line.
    p.ProfileBase = 50216.0;
    p.BaseLineSelect = 0;
    p.DrawLine = 1;
    p.LineColor = 0x202020;
    p.LineThickness = 0.1;
    p.LineStyle = -1;
    p.PositiveFillColor = 0x0000FF;
    p.NegativeFillColor = 0xFF0000;
    p.MaxDownLineGap = 50.0;
    p.PositiveInvert = 1;
    p.NegativeInvert = 1;
    p.Order = 0;
    p.ColorClassNum = 6;
    QString base = QFileInfo(survey.GetDbPath()).fileName();
    // Drops the four characters of the file extension: "MagSurvey.zdb" gives the layer name
    // "Stacked Profile Map_MagSurvey".
    base.chop(4);
    const QString name = QStringLiteral("Stacked Profile Map_") + base;
    auto plot = std::make_unique<items::CProfilePlot>();
    plot->name = name;
    plot->SetOwner(&page);
    plot->SetPlotParam(p);
    // A plot that builds but has no filled polygon also counts as a failure, because the red and
    // blue fills are what this layer is meant to show.
    if (!plot->BuildProfilePlot(survey) || plot->GetPolygonCount() == 0) {
        error = QStringLiteral("The stacked profile of %1 could not be built.").arg(survey.GetDbPath());
        return false;
    }
    page.AddGroupToView(name, std::move(plot), true);
    return true;
}

} // namespace

bool PostSampleTotalField(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, double size, int color,
                          double offset, QString& error)
{
    // The temporary folder gives the thinned database a path of its own, away from the survey's
    // file. It is declared before the database and so outlives it, and is removed when the
    // function returns.
    QTemporaryDir scratch;
    ZrDataBase thin;
    if (!scratch.isValid() || !ThinnedSurvey(survey, scratch.path(), 2, 100, thin, error))
        return false;
    // With two as the line step and 100 as the reading step, the labels stand 500 m apart where
    // readings are 5 m apart. The label channel is looked up in the copy, whose Mag column has its
    // own index.
    items::PostingParam mag;
    mag.LabelChannel = thin.GetChannelIndex(QStringLiteral("Mag"));
    mag.DecimalPlaces = 0;
    mag.CharacterSize = size;
    mag.LabelColor = color;
    mag.LabelDirection = 0;
    mag.LabelLocation = 4;
    mag.VerticalOffset = offset;
    if (plots::PlacePosting(builder, thin, mag) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The total field of %1 could not be posted.").arg(survey.GetDbPath());
        return false;
    }
    return true;
}

namespace {

// An EM survey's transmitter over the lines: two loops side by side, each
// covering half of the survey's extent. The survey database remembers the
// same inputs, so the EM wiring map starts from them.
bool AddSampleEMWiring(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, QString& error)
{
    // The loops are sized from the survey's extent, so an empty one has to be refused before width
    // and height are taken.
    const model::D2DBox box = SurveyExtent(survey);
    if (box.IsEmpty()) {
        error = QStringLiteral("The survey holds no readings for its transmitter loops.");
        return false;
    }
    const double width = box.xmax - box.xmin;
    const double height = box.ymax - box.ymin;
    // These inputs are used twice: to draw the layer and to be stored as the survey's settings.
    // Width, font size and offset are texts here and are repeated as numbers in the build below,
    // so a change to one must be made to the other for the stored settings to match the drawing.
    emwire::EMWireInputs in;
    in.xChannel = survey.GetXIndex();
    in.yChannel = survey.GetYIndex();
    in.lineColor = 0x606060;
    in.lineWidth = QStringLiteral("0.15");
    in.lineIdPos = 1;
    // The loops are named in this size too: readable over the grid.
    in.lineIdFontSize = QStringLiteral("2.5");
    in.lineIdOffset = QStringLiteral("1");
    in.transmitType = 0;
    // Round numbers, as a survey plan would give them.
    const auto round = [](double v, double unit) { return std::round(v / unit) * unit; };
    const double cy = round(box.ymin + height / 2.0, 10.0);
    // For an extent 4000 by 3000 the loops are 1600 by 2400, centred a quarter and three quarters
    // of the way across, at 1000 and 3000 from the left edge. Rounding to 100 brings the length to
    // zero for an extent less than 125 wide, and the other side to zero for one less than 62.5
    // high.
    const double length = round(width * 0.4, 100.0);
    const double across = round(height * 0.8, 100.0);
    in.loops = {{QStringLiteral("Tx1"), round(box.xmin + width * 0.25, 10.0), cy, length, across, 90.0, 0x0000FF},
                {QStringLiteral("Tx2"), round(box.xmin + width * 0.75, 10.0), cy, length, across, 90.0, 0xFF0000}};

    mapdlg::LayerBuildRequest request;
    request.name = QStringLiteral("Electromagnetic Wiring");
    request.typeCode = model::kGroupTypeEMWire;
    request.kindEnglish = QStringLiteral("EM wiring");
    request.kindChinese = QStringLiteral("电磁布线");
    // The callback holds references to the inputs and the survey, so it may only run while this
    // function is active.
    const std::function<bool(items::CEMWire&)> build = [&](items::CEMWire& layer) {
        items::EMWireParam& p = layer.Param;
        p.XChannel = in.xChannel;
        p.YChannel = in.yChannel;
        p.LineColor = static_cast<std::int32_t>(in.lineColor);
        p.LineWidth = 0.15;
        p.LineIDPos = in.lineIdPos;
        p.LineIDFontSize = 2.5;
        p.LineIDOffset = 1.0;
        p.TransmitType = in.transmitType;
        layer.Loops = in.loops;
        return layer.BuildEMWire(survey);
    };
    if (builder.Build<items::CEMWire>(request, build) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The transmitter loops could not be drawn.");
        return false;
    }
    // The settings are written only after the loops have been drawn, so a failed build leaves the
    // survey's stored inputs as they were.
    if (!emwire::WriteEMWireSettings(*survey.GetXmlDBSetting(), in)) {
        error = QStringLiteral("The settings of %1 could not be written.").arg(survey.GetXmlDBSetting()->GetPath());
        return false;
    }
    return true;
}

} // namespace

// The grid and contour layers are found by name: the grid under the input's layer name, the
// contours under that name with "Contour_" in front. If either is absent the sheet is still
// finished, without the legend or the mask.
bool FinishSampleSheet(model::ZrBasemap& page, const SampleSheetInput& input, QString& error)
{
    page.ViewVisible(model::kViewBaseMap) = true;
    // A copy of the map's rectangle, from which the title block, legend and arrow are positioned.
    // Page y grows downwards, so ymax is the bottom edge and adding to it moves an item below the
    // map.
    const model::D2DBox mapArea = *page.GetPageRect();

    // The frame around map and margins, the 1 km mesh and the graticule.
    page.PlaceFrame(std::make_unique<items::CMapSurround>());
    auto mesh = std::make_unique<items::CRefGridLine>();
    mesh->Param.PlaneStyle = 2;
    mesh->Param.PlaneSpacing = 1000.0;
    mesh->Param.PlaneColor = 0x808080;
    mesh->Param.PlaneWeight = 1500.0;
    mesh->Param.LonLatWeight = 1500.0;
    mesh->Param.PlaneLabelSize = 2.2;
    mesh->Param.LonLatStyle = 2;
    mesh->Param.LonSpacing = 0.02;
    mesh->Param.LatSpacing = 0.01;
    mesh->Param.LonLatLabelSize = 2.2;
    mesh->Param.LonLatLabelType = 0;
    mesh->Param.Decimals = 0;
    mesh->Param.VertexLabeling = 3;
    // Ownership of the mesh has passed to the page, so its build message is read through the
    // returned pointer; the moved-from one is null by then. A non-empty message means that the
    // lines could not be built.
    auto* placedMesh = static_cast<items::CRefGridLine*>(page.PlaceMeshLines(std::move(mesh)));
    if (placedMesh && !placedMesh->GetBuildMessage().isEmpty()) {
        error = placedMesh->GetBuildMessage();
        return false;
    }

    auto title = std::make_unique<items::CMapTitle>();
    title->SetTitle(input.title);
    page.PlaceTitle(std::move(title));

    MapLabelInfo info;
    info.company = QStringLiteral("Sample Geophysical Survey");
    info.mapName = input.title;
    info.cartographer = QStringLiteral("J. Field");
    info.examiner = QStringLiteral("M. Check");
    info.mapper = QStringLiteral("Workstation");
    info.principal = QStringLiteral("A. Lead");
    info.engineer = QStringLiteral("R. Chief");
    info.mapId = QStringLiteral("MAG-01");
    info.subId = QStringLiteral("1");
    info.scale = model::MapScaleText(page.GetScaleDenominator());
    info.date = QStringLiteral("2026-12");
    info.dataSource = QStringLiteral("MagSurvey.zdb");
    // Under the map at its right edge (the block grows upwards from its
    // lower-left corner), clear of the scale bar in the middle.
    info.x = mapArea.xmax - 9.0;
    info.y = mapArea.ymax + 6.5;
    auto block = std::make_unique<items::CMapLabel>();
    block->SetLabelInfo(info);
    block->Style = 1;
    page.PlaceMapLabel(std::move(block));

    auto bar = std::make_unique<items::CMapScaleBar>();
    bar->UnitText = QStringLiteral("(metre)");
    bar->BarStyle = 0;
    bar->Decimals = 0;
    page.PlaceScaleBar(std::move(bar));

    // The grid's colours at the right of the map, the north arrow under them.
    auto* grid = dynamic_cast<model::ZrGrid*>(page.FindGroup(input.gridLayer));
    // The legend takes its colours from the grid's image, so a grid without one gets no legend,
    // and that is not treated as an error.
    if (grid && grid->GetImage()) {
        auto legend = std::make_unique<items::CLegend>();
        legend->GridName = input.gridLayer;
        legend->Title = QStringLiteral("nT");
        legend->FillFromGridImage(*grid->GetImage());
        legend->X = mapArea.xmax + 1.2;
        legend->Y = mapArea.ymin + 0.6;
        legend->Width = 0.5;
        // The height gives back the 0.6 by which the top was lowered, so the bar ends level with
        // the map's bottom edge: for a map from 2 to 22 it starts at 2.6 and is 19.4 high. The
        // north arrow, at ymax + 2.5, then stands clear below it.
        legend->Height = mapArea.ymax - mapArea.ymin - 0.6;
        legend->TextSize = 2.0;
        legend->Decimals = 0;
        legend->MaxLabelCount = 8;
        legend->BuildLegend();
        page.AddGroupToView(QStringLiteral("Legend_") + input.gridLayer, std::move(legend), true);
    }
    auto arrow = std::make_unique<items::CNorthArrow>();
    arrow->SetStyle(items::CNorthArrow::kArrow);
    arrow->SetAngle(360.0);
    arrow->X = mapArea.xmax + 2.0;
    arrow->Y = mapArea.ymax + 2.5;
    page.PlaceNorthArrow(std::move(arrow));

    // The survey over the grid: its lines, and its total field every 500 m
    // on every other line.
    ZrDataBase survey;
    if (!survey.ReadFile(input.surveyPath)) {
        error = survey.GetLastError();
        return false;
    }
    // Every line is selected before the first survey layer is built, and this one selection holds
    // for the line paths, the loops and the profile. The thinned copy selects its own lines.
    for (int e = 0; e < survey.GetLineCount(); ++e)
        survey.SelectLine(e, true);
    items::LinePathParam lines;
    lines.LineColor = 0x404040;
    lines.LineThick = 0.1;
    lines.LabelFromat = 2;
    lines.LineDirection = 0;
    lines.CompassDirection = 0;
    lines.FontSize = 1.8;
    // One builder serves the line paths, the posting and the loops; the stacked profile is added
    // to the page directly.
    mapdlg::MapLayerBuild builder(nullptr, page);
    if (plots::PlaceLinePaths(builder, survey, lines) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The survey lines of %1 could not be drawn.").arg(input.surveyPath);
        return false;
    }
    if (!PostSampleTotalField(builder, survey, 1.5, 0x202020, 0.6, error))
        return false;
    if (!AddSampleEMWiring(builder, survey, error))
        return false;
    if (!AddStackedProfile(page, survey, error))
        return false;

    // The contours shown only over the surveyed ground.
    if (model::CBaseGroup* contours = page.FindGroup(QStringLiteral("Contour_") + input.gridLayer)) {
        // The extent is taken from the full survey, since the thinned copy leaves out lines and
        // the ends of lines and would cut the contours short.
        const model::D2DBox box = SurveyExtent(survey);
        if (box.IsEmpty()) {
            error = QStringLiteral("%1 holds no readings.").arg(input.surveyPath);
            return false;
        }
        auto mask = std::make_unique<model::MaskPolygons>();
        mask->SetMode(model::MaskPolygons::kShowInside);
        // The mask is one rectangle whose corners are listed in order around it; swapping two
        // neighbours would make its sides cross. It covers the whole extent, including any gaps
        // between lines.
        mask->polygons.push_back({model::D2DPoint(box.xmin, box.ymin), model::D2DPoint(box.xmax, box.ymin),
                                  model::D2DPoint(box.xmax, box.ymax), model::D2DPoint(box.xmin, box.ymax)});
        contours->SetMask(std::move(mask));
    }
    return true;
}

} // namespace zr
