/*
 * Runs the two modal dialogs that change a pane's curve groups. The settings dialog works on the
 * pane itself, while the removal dialog only returns chosen entries, which are mapped back to
 * groups here before the pane is rebuilt once.
 */
#include "ZrProfileDialogs.h"

#include "CDlgChartDeleteSeries.h"
#include "CDlgChartProfile.h"
#include "CDlgChartView.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

#include <algorithm>

bool RunProfileCurveSettings(CDlgChartView& pane)
{
    if (pane.Groups().empty())
        return false;
    CDlgChartProfile dialog(&pane);
    return zr::ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool RunRemoveProfileCurves(CDlgChartView& pane)
{
    ZrDataBase* db = pane.Database();
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line)
        return false;
    // One entry per group the line can name; each remembers its group by
    // the group's first channel, which stays with the group while others go.
    QStringList entries;
    std::vector<int> firstChannels;
    for (const ProfileCurveGroup& g : pane.Groups()) {
        const int first = g.channels.empty() ? -1 : g.channels.front();
        // A first channel outside the current line's range gives no name, so its group is not
        // offered. Entries and firstChannels grow only together below, which keeps a chosen index
        // valid for both.
        ZrChannel* ch = first >= 0 && first < line->GetChannelCount() ? line->GetChannel(first) : nullptr;
        if (!ch)
            continue;
        entries.push_back(g.channels.size() >= 2 ? ch->GetChannelArrayLabel() : ch->GetChannelName());
        firstChannels.push_back(first);
    }
    if (entries.isEmpty())
        return false;
    CDlgChartDeleteSeries dialog(entries, &pane);
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return false;
    bool removed = false;
    auto& groups = pane.MutableGroups();
    for (int chosen : dialog.ChosenIndices()) {
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= firstChannels.size())
            continue;
        const int channel = firstChannels[static_cast<std::size_t>(chosen)];
        // Searched anew for each choice, because every removal shifts the later groups. With first
        // channels 2, 5 and 7 and entries 0 and 2 chosen, the group of channel 7 has moved from
        // position 2 to 1 by its turn, and is still found by its channel.
        const auto it = std::find_if(groups.begin(), groups.end(),
                                     [channel](const ProfileCurveGroup& g) { return g.Holds(channel); });
        if (it == groups.end())
            continue;
        // The colours go back to the palette before the group is erased, as the iterator is
        // invalid afterwards.
        for (std::int32_t colour : it->colours)
            pane.MutablePalette().Release(colour);
        zr::profile::RemoveGroupAt(groups, static_cast<std::size_t>(it - groups.begin()));
        removed = true;
    }
    if (!removed)
        return false;
    pane.RebuildCurves();
    if (pane.Groups().empty())
        pane.RequestLayout(0);
    return true;
}
