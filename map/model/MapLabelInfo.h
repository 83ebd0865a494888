#pragma once
// The title-block texts the map commands hand to a map label, with the
// block's position on the page.
#include <QString>

namespace zr {

struct MapLabelInfo {
    // The map items' value for a position not chosen yet.
    static constexpr double kUnplaced = 9999.9;
    QString company;
    QString mapName;
    QString cartographer;
    QString examiner;
    QString mapper;
    QString principal;
    QString engineer;
    QString mapId;
    QString subId;
    QString scale;
    QString date;
    QString dataSource;
    double x = 0;
    double y = 0;
};

} // namespace zr
