#include "map/dialogs/layout/FaceFontList.h"

#include "map/model/FeatureRenderSupport.h"

#include <QFontComboBox>
#include <QStringList>

namespace zr::layout {

QFontComboBox* MakeFaceFontList(QWidget* parent)
{
    auto* list = new QFontComboBox(parent);
    list->setEditable(false);
    return list;
}

bool SelectFace(QFontComboBox& list, const QString& face)
{
    const QString wanted = face.trimmed();
    int index = wanted.isEmpty() ? -1 : list.findText(wanted, Qt::MatchFixedString);
    if (index < 0 && !wanted.isEmpty()) {
        // A face the map has no stand-ins for comes back with only the
        // general fallback after it: that is not a match for this face.
        const QStringList families = model::RenderFontFamilies(wanted);
        if (families.size() > 2) {
            for (const QString& family : families) {
                index = list.findText(family, Qt::MatchFixedString);
                if (index >= 0)
                    break;
            }
        }
    }
    list.setCurrentIndex(index);
    return index >= 0;
}

} // namespace zr::layout
