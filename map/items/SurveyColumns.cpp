#include "map/items/SurveyColumns.h"

#include "map/items/ItemsFeedback.h"
#include "map/model/MapProgress.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <algorithm>


namespace zr::items {

void ShowNoCoordinateColumns()
{
    ShowMessage(QStringLiteral("The X and Y columns of the database are not specified!"),
                QStringLiteral("数据库的 X、Y 列未指定！"));
}

std::unique_ptr<ZrTransform> MakeSurveyToMapTransform(const QString& databaseProj4, const QString& mapProj4)
{
    CProj4ParamAnalysis database;
    database.SetProj4String(databaseProj4);
    CProj4ParamAnalysis map;
    map.SetProj4String(mapProj4);
    if (database.GetProjMethod() != 1 || map.GetProjMethod() != 2)
        return nullptr;
    auto transform = std::make_unique<ZrTransform>();
    if (!transform->SetProjSingle(mapProj4, 1))
        return nullptr;
    return transform;
}

bool ReadLineXY(ZrLine& line, int xChannel, int yChannel, ZrTransform* transform, std::vector<double>& x,
                std::vector<double>& y)
{
    ZrChannel* cx = line.GetChannel(xChannel);
    ZrChannel* cy = line.GetChannel(yChannel);
    if (!cx || !cy)
        return false;
    const int n = cx->GetChannelPointCount();
    if (n <= 0) {
        x.clear();
        y.clear();
        return true;
    }
    // The engine writes every value it returns; only what a column does not
    // hold is set missing here, not the whole arrays first.
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    const int gotX = std::max(0, cx->GetChannelData(x.data(), n));
    const int gotY = std::max(0, cy->GetChannelData(y.data(), n));
    std::fill(x.begin() + gotX, x.end(), ZR_NULL_VALUE);
    std::fill(y.begin() + gotY, y.end(), ZR_NULL_VALUE);
    // Missing inputs never convert and come back missing, so whole columns
    // go in one call.
    if (transform)
        transform->ExecTransform(x.data(), y.data(), nullptr, n);
    return true;
}

bool PointProgress::Report(std::int64_t done) const
{
    return zr::model::StepGlobalProgress(done, m_total);
}

} // namespace zr::items
