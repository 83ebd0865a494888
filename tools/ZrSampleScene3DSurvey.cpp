/*
 * Turns a survey database into two layers of a 3-D scene: the survey lines as paths, and the
 * magnetic field written as text at a thin selection of stations. The columns are found once and
 * their indexes serve both layers, which also share the terrain's vertical base and scale. Both
 * layers are finished before either is added, so a failure leaves the scene unchanged.
 */
#include "tools/ZrSampleScene3DSurvey.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/C3DXYZLabel.h"

#include <memory>
#include <utility>
#include <vector>

namespace zr {

bool AddSampleSurveyPaths(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                          QString& error)
{
    const QString path = folder + QStringLiteral("MagSurvey.zdb");
    ZrDataBase db;
    if (!db.ReadFile(path)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, db.GetLastError());
        return false;
    }
    // A negative index means the column was not found; the test below refuses the database then,
    // so the later GetChannel calls get indexes that were found.
    const int x = db.GetXIndex(), y = db.GetYIndex(), z = db.GetChannelIndex(QStringLiteral("Z"));
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    if (db.GetLineCount() == 0 || x < 0 || y < 0 || z < 0 || mag < 0) {
        error = QStringLiteral("%1 lacks its lines or the X, Y, Z and Mag columns").arg(path);
        return false;
    }
    // Selects the lines before the path layer is built from the database.
    db.SelectedAll(true);

    auto lines = std::make_unique<scene3d::C3DLinePath>();
    lines->SetName(QStringLiteral("Line_MagSurvey"));
    lines->XChannel = x;
    lines->YChannel = y;
    lines->ZChannel = z;
    lines->ZConstant = ZR_NULL_VALUE;
    lines->LineWidth = 2.0;
    lines->LineColor = 0x8B0000; // dark blue
    lines->DrawLabel = 1;
    lines->LabelFormat = 3;
    lines->LabelLocation = 0;
    lines->FontSize = 14.0;
    lines->zBase = terrain.zBase;
    lines->zScale = terrain.zScale;
    if (!lines->BuildFromDatabase(&db)) {
        error = QStringLiteral("cannot build the line paths of %1").arg(path);
        return false;
    }

    // A few stations: every 400th reading of every fourth line.
    std::vector<scene3d::D3Point> points;
    std::vector<QString> texts;
    for (int e = 0; e < db.GetLineCount(); e += 4) {
        ZrLine* line = db.GetLine(e);
        const std::vector<double> xs = line->GetChannel(x)->GetChannelValues();
        const std::vector<double> ys = line->GetChannel(y)->GetChannelValues();
        const std::vector<double> zs = line->GetChannel(z)->GetChannelValues();
        const std::vector<double> field = line->GetChannel(mag)->GetChannelValues();
        // Starting at 200 keeps labels away from the line's start: 1000 readings give stations 200
        // and 600, and a line of 200 readings or fewer gives none. The shortest of the four
        // columns ends the loop.
        for (std::size_t k = 200; k < xs.size() && k < ys.size() && k < zs.size() && k < field.size(); k += 400) {
            // A station with a null in any column is dropped whole, which keeps `points` and
            // `texts` the same length and in step.
            if (xs[k] == ZR_NULL_VALUE || ys[k] == ZR_NULL_VALUE || zs[k] == ZR_NULL_VALUE
                || field[k] == ZR_NULL_VALUE)
                continue;
            points.push_back({xs[k], ys[k], zs[k]});
            texts.push_back(scene3d::C3DXYZLabel::ValueText(field[k]));
        }
    }
    auto labels = std::make_unique<scene3d::C3DXYZLabel>();
    labels->SetName(QStringLiteral("Labeling _Mag"));
    labels->XChannel = x;
    labels->YChannel = y;
    labels->ZChannel = z;
    labels->LabelChannel = mag;
    labels->LabelColor = 0x000000;
    labels->LabelSize = 14.0;
    labels->zBase = terrain.zBase;
    labels->zScale = terrain.zScale;
    labels->SetLabels(std::move(points), std::move(texts));
    // Asks the layer for its texts because the local vectors have been moved from. It is empty
    // when each chosen line is too short or has nulls at its stations.
    if (labels->GetLabelTexts().empty()) {
        error = QStringLiteral("%1 gives no station to label").arg(path);
        return false;
    }
    scene.AddLayer(std::move(lines));
    scene.AddLayer(std::move(labels));
    return true;
}

} // namespace zr
