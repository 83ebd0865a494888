#include "database/tools/columns/delete/ZrArrayColumns.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zrcoledit {

QStringList ArrayLabels(ZrDataBase& db, bool ignoreCase)
{
    QStringList labels;
    ZrLine* line = db.GetCurLine();
    if (!line)
        return labels;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* ch = line->GetChannel(c);
        const QString label = ch ? ch->GetChannelArrayLabel() : QString();
        if (!label.isEmpty() && !labels.contains(label, cs))
            labels.push_back(label);
    }
    return labels;
}

std::vector<int> ArrayMembers(ZrDataBase& db, const QString& label)
{
    std::vector<int> members;
    ZrLine* line = db.GetCurLine();
    if (!line || label.isEmpty())
        return members;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* ch = line->GetChannel(c);
        if (ch && ch->GetChannelArrayLabel().compare(label, Qt::CaseInsensitive) == 0)
            members.push_back(c);
    }
    return members;
}

} // namespace zrcoledit
