#pragma once
// Small pieces shared by the lines list and the line dialogs: bilingual
// texts, the line type list, the selection marks and how they are drawn, and
// the dialogs' button rows. Line dialogs run modally through
// zr::ZrModalDialog (tests answer it).
#include <QDialog>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

#include "platform/ui/ZrUiSeams.h"

class QComboBox;
class QLabel;
class QWidget;
class QDialogButtonBox;
class CZoralDialogEx;
class QPushButton;
class ZrDataBase;

namespace zr::lines {

// The text in the user's language.
QString Tx(const char* english, const char* chinese);

// Marks carried by the rows of line lists (item data role kMarkRole).
enum LineMark : int {
    kMarkNone = 0,
    kMarkSelected = 1,
    kMarkUnselected = 2,
    kMarkSelectedCurrent = 4,
    kMarkUnselectedCurrent = 5,
};
inline constexpr int kMarkRole = Qt::UserRole + 1;
inline constexpr int kLineRole = Qt::UserRole + 2;
inline bool MarkIsSelected(int mark)
{
    return mark == kMarkSelected || mark == kMarkSelectedCurrent;
}
inline bool MarkIsCurrent(int mark)
{
    return mark == kMarkSelectedCurrent || mark == kMarkUnselectedCurrent;
}
inline int MarkFor(bool selected, bool current)
{
    return (selected ? kMarkSelected : kMarkUnselected) + (current ? 3 : 0);
}

// Draws a row with its mark: a dark triangle in the top-left corner for a
// selected line, a second (pink) triangle beside it for the current line, and
// the text right of the marks.
class LineMarkDelegate : public QStyledItemDelegate {
public:
    // With `highlightIsCurrent` the highlighted row is the current line (the
    // lines list) and gets the current line's triangle too.
    explicit LineMarkDelegate(QObject* parent = nullptr, bool highlightIsCurrent = false)
        : QStyledItemDelegate(parent), m_highlightIsCurrent(highlightIsCurrent)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_highlightIsCurrent = false;
};

// The seven line types in list order, in the stored (English) spelling.
QStringList LineTypeNames();
// Fills a drop list with the seven types (stored spelling as item data and
// shown text; the type names are data, not interface texts).
void FillLineTypes(QComboBox* combo);

// The name a line list shows for a line: type letter, number and ".version"
// when the version is not 0 (with `separator` between letter and number).
QString LineEntryText(const ZrDataBase& db, int line, const QString& separator = QString());

// Strict integer of a text (blanks around allowed); nullopt for anything else
// or a value outside int.
std::optional<int> ParseInt(const QString& text);
// Integer value of a text as the line dialogs read typed numbers: an empty
// text gives 0.
std::optional<int> ParseIntOrZero(const QString& text);

// Gives the OK / Cancel pair a dialog's standard tooltips.
void SetOkCancelTips(QPushButton* ok, QPushButton* cancel);

// The OK, Cancel (and Help, when the dialog has a help topic) row of a line
// dialog: OK calls `onOk`, Cancel rejects, Help shows the topic.
QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, std::function<void()> onOk, bool withHelp = true);

// The help path of a topic of the lines' help folder.
QString LinesHelp(const char* topic);

// A label naming `control` (its buddy), so input checks name it too.
QLabel* Buddy(const QString& text, QWidget* control);

// Tells the user why OK was refused.
void Refuse(QWidget* dialog, const QString& text);

} // namespace zr::lines
