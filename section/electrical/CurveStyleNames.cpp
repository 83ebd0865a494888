/*
 * Supplies the translated line-style and point-symbol names, fills combo boxes with them and
 * converts between list positions and stored codes. The fillers share one refill step. Codes are
 * zero or negative, and the flag for a leading "None" must be the same in filling and in both
 * conversions, or every symbol shifts by one.
 */
#include "section/electrical/CurveStyleNames.h"

#include "platform/text/ZrVocabulary.h"
#include "section/dialogs/SectionDialogText.h"

#include <QComboBox>

namespace zr::section {

QStringList CurveLineStyleNames() { return zr::LineStyleNames(); }

QStringList CurvePointSymbolNames(bool withNone)
{
    QStringList names;
    if (withNone)
        names << Tr("None", "无");
    names << zr::PointSymbolNames();
    return names;
}

namespace {

void Refill(QComboBox* list, const QStringList& names)
{
    if (!list)
        return;
    list->clear();
    list->addItems(names);
    list->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

} // namespace

void FillCurveLineStyles(QComboBox* list) { Refill(list, CurveLineStyleNames()); }

void FillCurvePointSymbols(QComboBox* list, bool withNone) { Refill(list, CurvePointSymbolNames(withNone)); }

int CurveLineStyleCode(int position)
{
    // Position 5 gives -6. A position outside the list, such as -1 for no choice, gives -1, the
    // code of the first style.
    return position >= 0 && position < zr::kLineStyleCount ? -(position + 1) : -1;
}

int CurveLineStylePosition(int code)
{
    return code <= -1 && code >= -zr::kLineStyleCount ? -code - 1 : -1;
}

int CurvePointSymbolCode(int position, bool withNone)
{
    // The extra entry makes position 15 valid, giving -15.
    const int count = zr::kPointSymbolCount + (withNone ? 1 : 0);
    if (position < 0 || position >= count)
        return withNone ? 0 : -1;
    return withNone ? -position : -(position + 1);
}

int CurvePointSymbolPosition(int code, bool withNone)
{
    if (code > 0 || code < -zr::kPointSymbolCount)
        return -1;
    if (withNone)
        return -code;
    return code == 0 ? -1 : -code - 1;
}

} // namespace zr::section
