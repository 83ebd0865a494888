/*
 * Reads array labels and their member columns from the database's current line; without a current
 * line both functions return empty results.
 */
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
    if (ignoreCase) {
        db.GetChannelArrayLabel(labels);
        return labels;
    }
    // Only the exact spelling counts as a duplicate here: columns labelled "A", "", "a", "A" give
    // "A", "a". A null channel is treated as unlabelled and skipped.
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* ch = line->GetChannel(c);
        const QString label = ch ? ch->GetChannelArrayLabel() : QString();
        if (!label.isEmpty() && !labels.contains(label, Qt::CaseSensitive))
            labels.push_back(label);
    }
    return labels;
}

std::vector<int> ArrayMembers(ZrDataBase& db, const QString& label)
{
    std::vector<int> members;
    if (db.GetCurLine())
        db.GetArChannelIndex(label, members);
    return members;
}

} // namespace zrcoledit
