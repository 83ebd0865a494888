/*
 * Inverts the sample MT soundings to layered 1-D models and draws the first line of the result as
 * a resistivity-depth section on a landscape A4 page. WriteSampleMtModel runs the two steps in
 * order, and they share nothing but the model database on disk: the first writes it, the second
 * reads it back. Each step reports failure through the error text, and a failed inversion keeps
 * the section from being drawn.
 */
#include "tools/ZrSampleMtModel.h"
#include "tools/ZrSampleSectionPage.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "processing/dialogs/mt/MtDialogs.h"
#include "processing/dialogs/mt/MtWork.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/SectionLayerTypes.h"


#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zr {

namespace {

bool InvertSampleMtSoundings(const QString& survey, const QString& modelPath, QString& error)
{
    ZrDataBase db;
    if (!db.ReadFile(survey) || db.GetLineCount() < 1) {
        error = QStringLiteral("Failed to load %1!").arg(survey);
        return false;
    }
    // The settings the 1-D run offers on a fresh MT database: Occam on 30
    // layers from 10 m to 10 km, the xy resistivity and phase.
    proc::MtParams p = proc::ProposedMtParams(db, proc::MtTool::Model1D, QStringLiteral("MT1DForwInverDlg"));
    // Set after the proposal, which fills the whole parameter set and would overwrite it.
    p.mode = 0;
    std::vector<int> lines;
    for (int k = 0; k < db.GetLineCount(); ++k)
        lines.push_back(k);
    const proc::MtOutcome r = proc::WriteMtModels(db, p, lines, modelPath, [](double) { return true; });
    // A run that succeeds but skips a station also counts as a failure, since the sample is meant
    // to hold a model for every one.
    if (!r.ok || !r.skipped.empty()) {
        error = QStringLiteral("%1: %2").arg(modelPath, r.ok ? QStringLiteral("a station was left out") : r.error);
        return false;
    }
    return true;
}

bool WriteSampleMtSection(const QString& modelPath, const QString& templatePath, const QString& path,
                          QString& error)
{
    ZrDataBase db;
    if (!db.ReadFile(modelPath) || db.GetLineCount() < 1) {
        error = QStringLiteral("Failed to load %1!").arg(modelPath);
        return false;
    }
    std::vector<int> depths, values;
    db.GetArChannelIndex(QStringLiteral("Depth"), depths);
    db.GetArChannelIndex(QStringLiteral("Resistivity"), values);
    const int x = db.GetChannelIndex(QStringLiteral("X")), y = db.GetChannelIndex(QStringLiteral("Y"));
    // Depths and resistivities are paired by position, layer by layer, so the two lists must be
    // equally long; a negative index means that the column was not found.
    if (depths.empty() || depths.size() != values.size() || x < 0 || y < 0) {
        error = QStringLiteral("%1 lacks the columns of a layered model").arg(modelPath);
        return false;
    }

    // A landscape A4 sheet: one section group holding the line's section.
    constexpr double kWidth = 29.7, kHeight = 21.0, kMargin = 1.5;
    std::unique_ptr<model::ZrSecBasemap> page =
        NewSampleSectionPage(path, QStringLiteral("A4"), true, kWidth, kHeight, kMargin);
    const model::D2DBox mainRect(kMargin, kWidth - kMargin, kMargin, kHeight - kMargin);
    // Half a centimetre inside the margins: the main area spans 1.5 to 28.2 cm across and 1.5 to
    // 19.5 cm up, this one 2.0 to 27.7 and 2.0 to 19.0.
    const model::D2DBox setRect(mainRect.xmin + 0.5, mainRect.xmax - 0.5, mainRect.ymin + 0.5, mainRect.ymax - 0.5);
    const int setId = page->FindOrAddView(QStringLiteral("Section"), -1, setRect, model::kViewKindSectionSet,
                                          model::kSecTreeImageSectionSet);
    const QString viewName = db.GetLineFullName(0);
    const int viewId =
        page->FindOrAddView(viewName, setId, setRect, model::kViewKindSection, model::kSecTreeImageSection);
    const model::ParentName* view = page->GetViewById(viewId);
    // The layout follows the rectangle the page holds for the view, and falls back to the
    // requested one if the view cannot be looked up.
    const model::D2DBox r = view ? view->rcView : setRect;
    section::RegisterSectionLayerGroupTypes();

    auto layer = std::make_unique<section::CSectionCDI>();
    layer->FirstBuild = 1;
    layer->DatabasePath = db.GetDbPath();
    layer->Line = 0;
    layer->XChannel = x;
    layer->YChannel = y;
    layer->DepthArrayName = QStringLiteral("Depth");
    layer->DepthChannels.assign(depths.begin(), depths.end());
    layer->ColorArrayName = QStringLiteral("Resistivity");
    layer->ColorChannels.assign(values.begin(), values.end());
    // Each layer's cell reaches from its top to the next one's, on a
    // logarithmic depth axis (the layers are log-spaced).
    layer->RenderMode = 1;
    layer->YLog = 1;
    layer->YAxisType = 1;
    layer->LayoutRect = model::D2DBox(r.xmin + 0.5, r.xmax - 0.5, r.ymin + 0.25, r.ymax - 0.25);
    layer->Legend = 1;
    layer->ShowColor = 1;
    layer->TemplatePath = templatePath;
    layer->MapName = QStringLiteral("1-D Model_%1").arg(viewName);
    // Copied out beforehand because the call below moves the layer away; reading MapName through
    // the emptied pointer in the same argument list could dereference null.
    const QString name = layer->MapName;
    // The page owns the layer from here on and cdi only borrows it, so it must not be used once
    // the page is moved into the save. The build comes after the layer is placed, and reads from
    // db, which is still open.
    auto* cdi = static_cast<section::CSectionCDI*>(page->AddGroup(name, std::move(layer), viewName, viewId, false));
    if (!cdi || !cdi->CreateFromDatabase(&db)) {
        error = cdi ? cdi->GetBuildMessage() : QStringLiteral("Cannot place %1").arg(name);
        return false;
    }
    return SaveSampleSectionPage(std::move(page), path, error);
}

} // namespace

bool WriteSampleMtModel(const QString& folder, QString& error)
{
    const QString model = folder + QStringLiteral("MTSurvey_Model1D.zdb");
    return InvertSampleMtSoundings(folder + QStringLiteral("MTSurvey.zdb"), model, error)
           && WriteSampleMtSection(model, folder + QStringLiteral("Section.tbl"), folder + QStringLiteral("MTModel.zsec"),
                                   error);
}

} // namespace zr
