// The line, column, array, template and Y inputs shared by the section
// dialogs.
#include "section/dialogs/SectionLineInputs.h"

#include "database/pickers/CDlgDrawArraySelect.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLatin1Char>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <cstddef>
#include <utility>
#include <vector>

namespace zr::section {

// Makes the controls the section dialogs have in common, fills them from open databases and survey
// lines, and turns the user's choices back into indices, names and numbers. The link between
// filling and reading is each entry's item data: a database entry holds its position in the
// caller's vector, a line entry its index in the database, and a depth or color entry 1 for an
// array or 0 for a plain channel. A list must therefore be filled here before ChosenOpenDatabase,
// ArrayEntryChannels or ChooseArrayElements reads it. Drop lists take their width from a set
// number of characters, so a long entry does not widen the dialog.
QComboBox* MakeDropList(QWidget* parent, bool editable, int minimumLength)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(minimumLength);
    return box;
}

QLineEdit* SectionFormControls::Edit(int id, const QString& tip) const
{
    auto* e = new QLineEdit(m_owner);
    CZoralDialogEx::SetControlId(e, id);
    e->setToolTip(tip);
    return e;
}

QComboBox* SectionFormControls::List(int id, const QString& tip, bool editable) const
{
    QComboBox* b = MakeDropList(m_owner, editable, m_listLength);
    CZoralDialogEx::SetControlId(b, id);
    b->setToolTip(tip);
    return b;
}

// Auto-default is turned off because a push button in a QDialog has it on, and pressing Enter in a
// field could then trigger this button.
QPushButton* SectionFormControls::Button(int id, const QString& text, const QString& tip) const
{
    auto* b = new QPushButton(text, m_owner);
    CZoralDialogEx::SetControlId(b, id);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

zr::ZrColorButton* SectionFormControls::ColorButton(int id, const QString& tip) const
{
    auto* b = new zr::ZrColorButton(m_owner);
    CZoralDialogEx::SetControlId(b, id);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* SectionFormControls::Check(int id, const QString& text, const QString& tip) const
{
    auto* b = new QCheckBox(text, m_owner);
    CZoralDialogEx::SetControlId(b, id);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// Seven columns, shared with Put: label, field and extra in 0 to 2 and again in 4 to 6, with
// column 3 as a gap of 12 pixels. Only the field columns 1 and 5 stretch. The grid has no parent
// yet; the caller must put it into a layout or a widget.
QGridLayout* SectionFormControls::TwoColumnGrid()
{
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnMinimumWidth(3, 12);
    return grid;
}

// Side 0 starts at column 0 and any other side at column 4, so side 1 puts its label in 4, its
// field in 5 and its extra in 6. Without an extra the field spans two columns and ends flush with
// the rows that have one. The label's buddy lets a mnemonic in its text move the focus to the
// field.
void SectionFormControls::Put(QGridLayout* grid, int row, int side, const QString& label, QWidget* field,
                              QWidget* extra) const
{
    const int base = side == 0 ? 0 : 4;
    auto* l = new QLabel(label, m_owner);
    l->setBuddy(field);
    grid->addWidget(l, row, base);
    grid->addWidget(field, row, base + 1, 1, extra ? 1 : 2);
    if (extra)
        grid->addWidget(extra, row, base + 2);
}

// Replaces the old entries, so it may be called again on the same box. A `chosen` of -1 leaves
// nothing selected. Signals are not blocked, so slots connected to the index may run while the box
// is being refilled.
void FillChoices(QComboBox* box, const QStringList& entries, int chosen)
{
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(chosen);
}

// The dialog must not have a layout yet, because the outer one installs itself on it. The stretch
// ahead of the buttons pushes them to the right edge, in the order given.
void LayOutFormAndButtons(QWidget* dialog, QLayout* form, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    auto* outer = new QVBoxLayout(dialog);
    outer->addLayout(form);
    outer->addLayout(row);
}

// The order of the X entries matters: FollowXLog picks the logarithmic starting point by its
// position 2 and the default by position 0. Both boxes are expected to be empty, since the entries
// are added to what is there.
void FillAxisFields(QLineEdit* xLogBase, QLineEdit* yLogBase, QComboBox* xAxisSet, QComboBox* yAxisType)
{
    xLogBase->setText(QStringLiteral("10"));
    yLogBase->setText(QStringLiteral("10"));
    xAxisSet->addItems({Tr("Starting calculation point is 0", "起算点为 0"),
                        Tr("Starting calculation point is X", "起算点为 X"),
                        Tr("Starting calculation point is X(logarithm of horizontal axis)", "起算点为 X（水平轴取对数）")});
    xAxisSet->setCurrentIndex(0);
    yAxisType->addItems({Tr("Regular Array", "普通数组"), Tr("Depth Array", "深度数组")});
    yAxisType->setCurrentIndex(0);
}

// Unlike setCurrentIndex, which clears the selection for a position outside the list, this keeps
// the present choice then. A null box is accepted.
void ChooseEntry(QComboBox* box, int position)
{
    if (box && position >= 0 && position < box->count())
        box->setCurrentIndex(position);
}

// Keeps the starting point in step with the log box: ticking it forces entry 2, and clearing it
// moves 2 back to 0. With the box clear, entry 1 is left alone, but it is not remembered: 1
// becomes 2 on ticking and 0 on clearing.
void FollowXLog(const QCheckBox* log, QWidget* base, QComboBox* axisSet)
{
    const bool on = log->isChecked();
    base->setEnabled(on);
    if (on && axisSet->currentIndex() != 2)
        ChooseEntry(axisSet, 2);
    else if (!on && axisSet->currentIndex() == 2)
        ChooseEntry(axisSet, 0);
}

void FollowYLog(const QCheckBox* log, QWidget* base, QWidget* axisType) { EnableWithBox(log, {base, axisType}); }

// Null widgets are skipped, so a dialog that lacks one of the controls can still pass its pointer.
void EnableWithBox(const QCheckBox* box, std::initializer_list<QWidget*> widgets)
{
    const bool on = box->isChecked();
    for (QWidget* w : widgets) {
        if (w)
            w->setEnabled(on);
    }
}

// Returns the row of the first database whose path equals `layerPath` in any case, or -1 when none
// does or no path is given. The row is not selected here; that is left to the caller.
int AddOpenDatabases(QComboBox* list, const std::vector<ZrDataBase*>& databases, const QString* layerPath)
{
    int chosen = -1;
    for (std::size_t i = 0; i < databases.size(); ++i) {
        ZrDataBase* db = databases[i];
        if (!db)
            continue;
        // Null databases get no row, so rows and vector positions can differ, and the position
        // goes along as item data. For {null, A, B} the rows 0 and 1 of an empty list hold 1 and
        // 2.
        list->addItem(db->GetDbName(), static_cast<int>(i));
        if (chosen < 0 && layerPath && db->GetDbPath().compare(*layerPath, Qt::CaseInsensitive) == 0)
            chosen = list->count() - 1;
    }
    return chosen;
}

// Must get the vector the list was filled from, in the same order. The range check covers a vector
// that has become shorter since; the result is null then, as it is when nothing is selected.
ZrDataBase* ChosenOpenDatabase(const QComboBox* list, const std::vector<ZrDataBase*>& databases)
{
    const int entry = list->currentIndex();
    if (entry < 0)
        return nullptr;
    const int at = list->itemData(entry).toInt();
    return at >= 0 && at < static_cast<int>(databases.size()) ? databases[std::size_t(at)] : nullptr;
}

// Sorting comes first because GetSortLineIndex maps a sorted place to a line's index. The rows
// follow the sorted order, while the item data keeps the index, which is what the database's calls
// take.
void FillSortedLines(ZrDataBase& db, QComboBox* lines, bool selectCurrent)
{
    db.ReSortLine();
    for (int i = 0; i < db.GetLineCount(); ++i) {
        const int index = db.GetSortLineIndex(i);
        lines->addItem(db.GetLineFullName(index), index);
        if (selectCurrent && index == db.GetIndex())
            lines->setCurrentIndex(lines->count() - 1);
    }
}

// Requires the x, y and depth lists; topography and color may be null. The x and y lists name
// every channel, array elements included, whereas depth and color show one entry per array.
// Nothing is cleared, and the result holds the rows of the first arrays labelled "depth" and
// "color", in any case, for the caller to preselect.
ArrayEntries FillChannelLists(ZrLine& line, const ChannelLists& lists)
{
    ArrayEntries found;
    // The first topography entry stands for no channel, so on lists that began empty a channel's
    // topography row is one higher than its x row.
    if (lists.topography)
        lists.topography->addItem(QStringLiteral("(Null)"));
    QStringList entries;
    for (int c = 0; c < line.GetChannelCount(); ++c) {
        const ZrChannel* channel = line.GetChannel(c);
        if (!channel)
            continue;
        const QString name = channel->GetChannelName();
        lists.x->addItem(name);
        lists.y->addItem(name);
        if (lists.topography)
            lists.topography->addItem(name);
        const QString arrayLabel = channel->GetChannelArrayLabel();
        if (!arrayLabel.isEmpty()) {
            // An array stands once for all its elements.
            if (entries.contains(arrayLabel, Qt::CaseInsensitive))
                continue;
            entries << arrayLabel;
            lists.depth->addItem(arrayLabel, 1);
            if (lists.color)
                lists.color->addItem(arrayLabel, 1);
            if (found.depth < 0 && arrayLabel.compare(QStringLiteral("depth"), Qt::CaseInsensitive) == 0)
                found.depth = lists.depth->count() - 1;
            if (lists.color && found.color < 0 && arrayLabel.compare(QStringLiteral("color"), Qt::CaseInsensitive) == 0)
                found.color = lists.color->count() - 1;
        } else {
            entries << name;
            lists.depth->addItem(name, 0);
            if (lists.color)
                lists.color->addItem(name, 0);
        }
    }
    return found;
}

// Turns the chosen entry into channel indices: an array gives all its elements in channel order, a
// plain entry only the first channel of that name. With nothing selected, `channels` and the
// button stay as they were; without a current line the list ends up empty, yet the button still
// follows the kind of entry.
void ArrayEntryChannels(ZrDataBase* db, QComboBox* list, QPushButton* unit, std::vector<int>& channels,
                        Qt::CaseSensitivity nameCase)
{
    const int entry = list->currentIndex();
    if (entry < 0)
        return;
    channels.clear();
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    const QString text = list->itemText(entry);
    const bool array = list->itemData(entry).toInt() == 1;
    unit->setEnabled(array);
    if (!line)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        if (!channel)
            continue;
        if (array) {
            // Array labels are compared without regard to case, as they were when the lists were
            // filled; `nameCase` applies to plain names only.
            if (channel->GetChannelArrayLabel().compare(text, Qt::CaseInsensitive) == 0)
                channels.push_back(c);
        } else if (channel->GetChannelName().compare(text, nameCase) == 0) {
            channels.push_back(c);
            return;
        }
    }
}

// Does nothing for a plain channel, which has no elements to pick from. The picker works on a
// copy, so `channels` keeps its old content unless the choice is confirmed.
void ChooseArrayElements(ZrDataBase* db, QComboBox* list, std::vector<int>& channels, QWidget* parent)
{
    const int entry = list->currentIndex();
    if (entry < 0 || list->itemData(entry).toInt() != 1)
        return;
    std::vector<int> chosen = channels;
    if (CDlgDrawArraySelect::Choose(db, list->itemText(entry), chosen, parent))
        channels = std::move(chosen);
}

// Accepts both kinds of slash and cuts at the later one, which stays with the folder so that
// folder + name gives the path again. For "a/b\c.tbl" the cut is 3, giving "a/b\" and "c.tbl".
// Without a slash the cut is -1: the folder is empty and the name is the whole text.
void SplitTemplatePath(const QString& path, QString& folder, QString& name)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    folder = path.left(cut + 1);
    name = path.mid(cut + 1);
}

bool BrowseColorTemplate(QString& folder, QString& name, QWidget* parent)
{
    const QString path = ZrFilePicker::GetOpenFileName(QStringLiteral("Select Color Template"), folder + name,
                                                       QStringLiteral("Color Template (*.tbl)"), parent);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // The slash is added because absolutePath() ends without one for an ordinary folder, and the
    // next browse starts from folder + name. On cancel both strings stay untouched.
    folder = info.absolutePath() + QLatin1Char('/');
    name = info.fileName();
    return true;
}

// The ending is recognised in any case, so "rain.TBL" stays as typed while "rain" becomes
// "rain.tbl".
QString TemplateFileName(const QString& typed)
{
    if (typed.endsWith(QStringLiteral(".tbl"), Qt::CaseInsensitive))
        return typed;
    return typed + QStringLiteral(".tbl");
}

// The text is first taken as a channel name and only then as a number, so a channel named "5" wins
// over the constant 5. For a channel, yValue becomes the caller's `channelValue`; for a number,
// yIndex stays -1, which marks the constant. Empty text gives -1 and 0.
void YColumnSource(ZrDataBase* db, const QString& text, double channelValue, int& yIndex, double& yValue)
{
    yIndex = -1;
    yValue = 0.0;
    if (text.isEmpty())
        return;
    if (db && db->ExistChannelName(text)) {
        if (ZrLine* line = db->GetCurLine())
            yIndex = line->GetChannelIndex(text);
        yValue = channelValue;
        return;
    }
    yValue = zr::Atof(text);
}

// Text that is empty or not a number means no limit, and the caller decides which value stands for
// that.
double DrawRangeLimit(const QString& text, double noLimit)
{
    if (text.isEmpty() || ProcessTools::IsAllNumber(text) == 0)
        return noLimit;
    return zr::Atof(text);
}

// Starts from six decimals and strips what carries nothing: 2.5 goes from "2.500000" to "2.5", and
// 100 from "100.000000" to "100." and then "100". The point stops the loop, so zeros of the whole
// part survive. Anything past the sixth decimal is rounded away.
QString PlainNumberText(double value)
{
    QString text = QString::asprintf("%f", value);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Valid indices run from 0 to count - 1; an empty list passes, since it asks for no channel.
bool ChannelsPresent(const std::vector<int>& channels, int count)
{
    for (int c : channels) {
        if (c < 0 || c >= count)
            return false;
    }
    return true;
}

void TellPlain(const QString& text, QWidget* parent)
{
    ZrMessageBox::Show(text, QString(), QMessageBox::Ok, QMessageBox::Information, parent);
}

// Stops at the first list with an index that no longer fits its count, so the user gets one
// message even when several lists are affected.
bool KeptIndicesPresent(std::initializer_list<KeptIndices> lists, QWidget* parent)
{
    for (const KeptIndices& kept : lists) {
        if (!ChannelsPresent(kept.indices, kept.count)) {
            TellPlain(kept.gone, parent);
            return false;
        }
    }
    return true;
}

} // namespace zr::section
