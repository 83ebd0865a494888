/*
 * Gives read-only access to the constant command, menu, frame-entry and accelerator arrays. The
 * accessors wrap an array and its count in a span, so nothing is copied and callers own nothing.
 * Find searches the span that Commands returns, while the free functions classify command areas
 * and clean menu texts.
 */
#include "app/commands/ZrCommandTable.h"
#include "app/commands/ZrCommandTableData.h"

#include <QRegularExpression>

#include <algorithm>

namespace zr {

QString ZrMenuPlainText(const char* text)
{
    QString s = QString::fromUtf8(text ? text : "");
    static const QRegularExpression accessKey(QStringLiteral("\\(&[^)]\\)"));
    s.remove(accessKey);
    // Doubled marks are parked as \x01 so that removing the single ones spares them: "A && &B"
    // becomes "A \x01 B", then "A & B".
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return s.simplified();
}

int ZrSubsystemOf(ZrCommandArea area)
{
    switch (area) {
    case ZrCommandArea::Processing: return 22;
    case ZrCommandArea::MapView: return 7;
    case ZrCommandArea::SectionView: return 8;
    case ZrCommandArea::Scene3DView: return 10;
    case ZrCommandArea::GeoModelView: return 13;
    case ZrCommandArea::DatabaseWindow:
    case ZrCommandArea::Spreadsheet:
    case ZrCommandArea::ProfilePane: return 2;
    case ZrCommandArea::ActiveView:
    case ZrCommandArea::NoHandler: return 0;
    default: return 1;
    }
}

bool ZrIsFrameTableArea(ZrCommandArea area)
{
    // Relies on the enumerators' order: the areas up to EmptyHandler are the frame's.
    return area <= ZrCommandArea::EmptyHandler;
}

std::span<const ZrCommandInfo> ZrCommandTable::Commands()
{
    return {cmdtable::kCommands, cmdtable::kCommandCount};
}

const ZrCommandInfo* ZrCommandTable::Find(int id)
{
    const auto all = Commands();
    // Needs ascending ids. For an id in a gap the search stops at the next larger one, hence the
    // equality test.
    const auto it = std::lower_bound(all.begin(), all.end(), id,
                                     [](const ZrCommandInfo& c, int v) { return c.id < v; });
    return it != all.end() && it->id == id ? &*it : nullptr;
}

std::span<const ZrFrameEntry> ZrCommandTable::FrameEntries()
{
    return {cmdtable::kFrameEntries, cmdtable::kFrameEntryCount};
}

std::span<const ZrMenuNode> ZrCommandTable::Menu(int menuId)
{
    if (menuId == kMenuNoProject)
        return {cmdtable::kMenu150, cmdtable::kMenu150Count};
    if (menuId == kMenuProject)
        return {cmdtable::kMenu152, cmdtable::kMenu152Count};
    return {};
}

std::span<const ZrAccelerator> ZrCommandTable::Accelerators()
{
    return {cmdtable::kAccelerators, cmdtable::kAcceleratorCount};
}

} // namespace zr
