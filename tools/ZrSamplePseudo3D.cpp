// The pseudo-3-D sample map, made by the creation the dialog runs.
#include "tools/ZrSamplePseudo3D.h"
#include "tools/ZrSampleSectionPage.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DCreate.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/dialogs/Pseudo3DSettingsFile.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zr {

namespace {

// A4 landscape.
constexpr double kPseudo3DSampleWidth = 29.7;
constexpr double kPseudo3DSampleHeight = 21.0;
constexpr double kPseudo3DSampleMargin = 1.5;

} // namespace

bool WriteSamplePseudo3D(const QString& folder, QString& error)
{
    const QString dbPath = folder + QStringLiteral("SampleEM.zdb");
    const QString path = folder + QStringLiteral("Pseudo3D.zsec");
    ZrDataBase db;
    ZrLine* first = nullptr;
    if (!db.ReadFile(dbPath) || db.GetLineCount() < 1 || !(first = db.GetLine(0))) {
        error = QStringLiteral("Failed to load %1!").arg(dbPath);
        return false;
    }
    SampleEmColumns columns;
    if (!FindSampleEmColumns(*first, columns)) {
        error = QStringLiteral("%1 lacks the columns of an EM section").arg(dbPath);
        return false;
    }

    // One resistivity-depth section per line, on the logarithm of the
    // resistivity, standing on the ground elevation.
    std::vector<std::unique_ptr<pseudo3d::Pseudo3DBase>> sections;
    for (int line = 0; line < db.GetLineCount(); ++line) {
        auto s = std::make_unique<pseudo3d::Pseudo3D_CDI>();
        s->DBPath = dbPath;
        s->Database = &db;
        s->Lines = {line};
        s->XIndex = columns.x;
        s->YIndex = columns.y;
        s->LineType = 1;
        s->Depth = QStringLiteral("Depth");
        s->DepthList = columns.depths;
        s->Color = QStringLiteral("Res");
        s->ColorList = columns.values;
        s->OffsetIndex = columns.elevation;
        sections.push_back(std::move(s));
    }

    std::unique_ptr<model::ZrSecBasemap> page = NewSampleSectionPage(
        path, QStringLiteral("A4"), true, kPseudo3DSampleWidth, kPseudo3DSampleHeight, kPseudo3DSampleMargin);
    section::RegisterSectionLayerGroupTypes();

    pseudo3d::Pseudo3DMapSettings settings;
    settings.templatePath = folder + pseudo3d::Pseudo3DTemplateName(QStringLiteral("Section"));
    settings.colorBarMethod = pseudo3d::kPseudo3DCommonBar;
    settings.transformMethod = pseudo3d::kPseudo3DHistogramEqualization;
    // The lines run 2 km east-west 100 m apart over 300 m of depth: the
    // plan's north and the vertical are stretched so that every section shows.
    settings.yScale = 3.0;
    settings.zScale = 2.0;
    settings.inclination = 30.0;
    settings.declination = 35.0;
    const pseudo3d::Pseudo3DCreateResult made = pseudo3d::CreatePseudo3DMap(*page, sections, settings);
    if (!made.Ok()) {
        error = made.message;
        return false;
    }
    page->GetHistory()->Clear();
    // The dialog on this map opens with the four sections listed and the
    // map's settings (the program's own colour template in place of the
    // sample folder's).
    pseudo3d::Pseudo3DGlobalTexts texts;
    texts.MapName = QStringLiteral("Pseudo3D Map");
    texts.XYLog = texts.ZLog = QStringLiteral("0");
    texts.ColorMode = QString::number(settings.transformMethod);
    texts.TblName = QStringLiteral("Default");
    texts.DrawLegend = QString::number(settings.colorBarMethod);
    texts.XScale = QString::number(settings.xScale);
    texts.YScale = QString::number(settings.yScale);
    texts.ZScale = QString::number(settings.zScale);
    texts.DipAngle = QString::number(settings.inclination);
    texts.DriftAngle = QString::number(settings.declination);
    if (!pseudo3d::WritePseudo3DSettings(page->GetIniFilePath(), texts, sections)) {
        error = QStringLiteral("Cannot write %1").arg(page->GetIniFilePath());
        return false;
    }

    return SaveSampleSectionPage(std::move(page), path, error);
}

} // namespace zr
