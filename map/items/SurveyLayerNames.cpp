/*
 * Builds both layer names from the database's name; cutting four characters keeps any folder part,
 * while completeBaseName drops it with the last extension.
 */
#include "map/items/SurveyLayerNames.h"

#include "libs/linedb/ZrDataBase.h"

#include <QFileInfo>

namespace zr::items {

QString LinePathLayerName(const ZrDataBase& db)
{
    QString name = db.GetDbName();
    name.chop(4);
    return QStringLiteral("Line_") + name;
}

QString PostingLayerName(ZrDataBase& db, int labelChannel)
{
    return QStringLiteral("Label_%1_%2").arg(QFileInfo(db.GetDbName()).completeBaseName(), db.GetChannelName(labelChannel));
}

} // namespace zr::items
