#pragma once
// The inputs the section creation and property dialogs take from a line
// database alike: the line list, the column and array lists, the elements of
// an array, the colour template and the "Y Column" text.
#include <QString>
#include <QStringList>
#include <Qt>

#include <initializer_list>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;
class ZrLine;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

// A drop-down list as the section dialogs size it; editable for a list whose
// field also takes typed text; wide enough for `minimumLength` characters.
QComboBox* MakeDropList(QWidget* parent, bool editable = false, int minimumLength = 12);

// Makes the controls of a section dialog's form, each owned by the dialog
// and given its control id and tip.
class SectionFormControls {
public:
    // `listLength`: the characters every drop-down list is wide enough for.
    explicit SectionFormControls(QWidget* owner, int listLength = 12) : m_owner(owner), m_listLength(listLength) {}

    QLineEdit* Edit(int id, const QString& tip) const;
    QComboBox* List(int id, const QString& tip, bool editable = false) const;
    // Buttons of a form are never the dialog's default.
    QPushButton* Button(int id, const QString& text, const QString& tip) const;
    zr::ZrColorButton* ColorButton(int id, const QString& tip) const;
    QCheckBox* Check(int id, const QString& text, const QString& tip = QString()) const;

    // A grid of two columns of "label, field[, extra]" triples (columns 0
    // to 2 and 4 to 6), the fields taking the width, a gap between.
    static QGridLayout* TwoColumnGrid();
    // A labelled field (its button or field beside it) in column `side` (0
    // the left, 1 the right) of row `row` of such a grid.
    void Put(QGridLayout* grid, int row, int side, const QString& label, QWidget* field,
             QWidget* extra = nullptr) const;

private:
    QWidget* m_owner;
    int m_listLength;
};

// Lays a dialog out as the section dialogs are: its form above a row of its
// buttons at the right.
void LayOutFormAndButtons(QWidget* dialog, QLayout* form, std::initializer_list<QPushButton*> buttons);

// The axis fields' first state: both log bases "10", the X axis settings and
// the Y axis types listed with their first entry chosen.
void FillAxisFields(QLineEdit* xLogBase, QLineEdit* yLogBase, QComboBox* xAxisSet, QComboBox* yAxisType);

// Selects entry `position` when the list has it; anything else leaves the
// list as it is (a remembered index may point past a shorter list).
void ChooseEntry(QComboBox* box, int position);

// Refills a list of fixed entries with `entries`, entry `chosen` chosen.
void FillChoices(QComboBox* box, const QStringList& entries, int chosen);

// The X axis "Log" box: its base field is enabled with it, and the X axis
// setting follows it, to the logarithmic entry (2) when it is checked and
// back to the first when it is cleared.
void FollowXLog(const QCheckBox* log, QWidget* base, QComboBox* axisSet);

// The Y axis "Log" box: its base field and the Y axis type are enabled with
// it.
void FollowYLog(const QCheckBox* log, QWidget* base, QWidget* axisType);

// Enables each of the widgets (null ones left out) exactly while `box` is
// ticked.
void EnableWithBox(const QCheckBox* box, std::initializer_list<QWidget*> widgets);

// Appends the open databases (the text the database's name, the item data
// its index in `databases`; null entries left out). Returns the entry of the
// first one whose path is `layerPath` ignoring case, -1 for none or a null
// `layerPath`.
int AddOpenDatabases(QComboBox* list, const std::vector<ZrDataBase*>& databases, const QString* layerPath);

// The open database of the list's chosen entry (as AddOpenDatabases filled
// it); null without a choice or for an entry naming none of `databases`.
ZrDataBase* ChosenOpenDatabase(const QComboBox* list, const std::vector<ZrDataBase*>& databases);

// Appends the database's lines in their sorted order (the text the line's
// full name, the item data its index); with `selectCurrent` the current
// line's entry is selected.
void FillSortedLines(ZrDataBase& db, QComboBox* lines, bool selectCurrent);

// The lists filled from the channels of one line. `topography` gets
// "(Null)" first. The array lists get an array once under its label (item
// data 1) and any other channel under its name (item data 0). `topography`
// and `color` may be null (a dialog with one array list).
struct ChannelLists {
    QComboBox* x = nullptr;
    QComboBox* y = nullptr;
    QComboBox* topography = nullptr;
    QComboBox* depth = nullptr;
    QComboBox* color = nullptr;
};
// Entries of the first arrays labelled "depth" and "color" (-1: none).
struct ArrayEntries {
    int depth = -1;
    int color = -1;
};
ArrayEntries FillChannelLists(ZrLine& line, const ChannelLists& lists);

// The channels of the array list's entry in the database's current line:
// for an array every element in channel order, else the first channel of
// that name. The element button is enabled for an array only. Without a
// selection nothing changes.
// A channel (not an array) is matched by name as `nameCase` says.
void ArrayEntryChannels(ZrDataBase* db, QComboBox* list, QPushButton* unit, std::vector<int>& channels,
                        Qt::CaseSensitivity nameCase = Qt::CaseInsensitive);

// "Array Unit": the array element picker on the entry's elements; OK takes
// its choice. Nothing for an entry that is not an array.
void ChooseArrayElements(ZrDataBase* db, QComboBox* list, std::vector<int>& channels, QWidget* parent);

// A template path split after its last folder separator ('/' or '\\'):
// the folder (with its separator) and the file name.
void SplitTemplatePath(const QString& path, QString& folder, QString& name);

// "Browse" for a colour template ("Select Color Template") from `folder`
// with `name` preset; true when one was chosen (folder and name then hold
// it).
bool BrowseColorTemplate(QString& folder, QString& name, QWidget* parent);

// A template name as typed, with ".tbl" appended unless it ends so
// (ignoring case).
QString TemplateFileName(const QString& typed);

// The Y source of a "Y Column" text: empty gives -1 and 0.0; a channel of
// the database gives its index in the current line and `channelValue`; any
// other text is a fixed Y read as a number.
void YColumnSource(ZrDataBase* db, const QString& text, double channelValue, int& yIndex, double& yValue);

// A "Draw Range" limit: the number typed, or `noLimit` when the text is
// empty or not all numeric.
double DrawRangeLimit(const QString& text, double noLimit);

// Registers the axis checks the section dialogs share: the log base of each
// logarithmic axis (and the Y axis type with a logarithmic Y), then the X
// axis setting. The dialog names the controls by its kXLogBase, kYLogBase,
// kYAxisType and kXAxisSet ids.
template <class Dialog>
void AddAxisChecks(Dialog& dialog, bool xLog, bool yLog)
{
    if (xLog)
        dialog.AddCheckEditBox(Dialog::kXLogBase, Dialog::kPositiveReal, true);
    if (yLog) {
        dialog.AddCheckEditBox(Dialog::kYLogBase, Dialog::kPositiveReal, true);
        dialog.AddCheckComboBox(Dialog::kYAxisType, Dialog::kInteger, true);
    }
    dialog.AddCheckComboBox(Dialog::kXAxisSet, Dialog::kTextNotEmpty, true);
}

// A layer's number as its dialog shows it: "%f" without its trailing zeros
// and then without a trailing point (10 as "10", 0.01 as "0.01").
QString PlainNumberText(double value);

// Whether every channel index is one of the `count` channels the database
// has.
bool ChannelsPresent(const std::vector<int>& channels, int count);

// A message with OK and the program's caption.
void TellPlain(const QString& text, QWidget* parent);

// Indices a layer keeps (columns, points) that must all still be among the
// `count` the database has; `gone` is what the user is told otherwise.
struct KeptIndices {
    const std::vector<int>& indices;
    int count;
    QString gone;
};
// Whether every list's indices are still present; the first list with one
// gone is told (TellPlain) and the rest are not looked at.
bool KeptIndicesPresent(std::initializer_list<KeptIndices> lists, QWidget* parent);

} // namespace zr::section
