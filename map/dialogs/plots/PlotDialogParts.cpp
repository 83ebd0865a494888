/*
 * Fills column lists, reads remembered texts back as a list selection or a colour, and runs the
 * colour questions behind colour buttons. The functions keep no state between calls: each works on
 * the widgets, settings and values it is handed. AskColorOnClick connects a button so that a click
 * runs AskColor, which passes a chosen colour on to the caller's function.
 */
#include "map/dialogs/plots/PlotDialogParts.h"

#include "map/dialogs/MapDialogSettings.h"
#include "map/model/MapDrawContext.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ZrDataBase.h"

#include <QColor>
#include <QComboBox>
#include <QPushButton>

#include <utility>

namespace zr::plots {

void FillColumnList(QComboBox* list, const ZrDataBase& db)
{
    const int count = db.GetChannelCount();
    for (int i = 0; i < count; ++i)
        list->addItem(db.GetChannelName(i));
}

// With X at 0 and Y at 1 in a database of four columns this gives 2.
int FirstDataColumn(const ZrDataBase& db)
{
    const int count = db.GetChannelCount();
    for (int i = 0; i < count; ++i)
        if (i != db.GetXIndex() && i != db.GetYIndex())
            return i;
    return -1;
}

void ApplyStoredIndex(const zr::mapdlg::MapDialogSettings& settings, QComboBox* list, const QString& key)
{
    bool ok = false;
    const int index = settings.Text(key).toInt(&ok);
    if (!ok)
        return;
    // The list must be filled before this runs: while it is empty, any stored index fails the
    // range test and clears the selection.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

bool StoredColor(const zr::mapdlg::MapDialogSettings& settings, const QString& key, std::uint32_t& color)
{
    bool ok = false;
    const qlonglong v = settings.Text(key).toLongLong(&ok);
    if (!ok || v < 0)
        return false;
    // The text is parsed as 64 bits so that a value too large for 32 bits is held at the no-colour
    // value instead of wrapping round to some other colour.
    color = v >= zr::model::kNoColor ? static_cast<std::uint32_t>(zr::model::kNoColor) : static_cast<std::uint32_t>(v);
    return true;
}

void AskColor(ColorQuestion question, std::uint32_t current, QWidget* parent,
              const std::function<void(std::uint32_t)>& apply)
{
    std::uint32_t picked = current;
    const bool chosen = question == ColorQuestion::WithNoColor ? zr::PickColorWithClear(current, picked, parent)
                                                               : zr::PickPlainColorRef(current, picked, parent);
    if (chosen)
        apply(picked);
}

void AskColorOnClick(zr::ZrColorButton* button, QWidget* dialog, const std::uint32_t& current,
                     ColorQuestion question, std::function<void(std::uint32_t)> apply)
{
    // `current` is captured by reference, so it must live as long as the connection; the dialog as
    // context object ends the connection when it is destroyed.
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, &current, question, apply = std::move(apply)] {
                         AskColor(question, current, dialog, apply);
                     });
}

} // namespace zr::plots
