// "Lithology Display Settings": the scan of the codes, the table, the style
// of the current row and the batch settings.
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyGeoParam.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/drillholes/LithologyPatterns.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyBatchSet.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <utility>

using zr::mapdlg::Tr;
namespace dh = zr::scene3d::drillholes;

namespace zr::scene3d::drillholes {

namespace {

// The value of a code that is a number, as the matching compares it.
bool NumericCode(const QString& text, double& value)
{
    // Both tests must pass before a code counts as a number; otherwise the caller treats it as
    // text. The value is meaningful only when this returns true.
    if (!ProcessTools::IsAllNumber(text) || !zr::ParseDouble(text, value))
        return false;
    value += 0.0; // -0 and 0 are one code
    return true;
}

// The first entry of a code, found by value for numbers and by the
// case-folded text for the rest, kept up to date as entries are appended.
class CodeFinder {
public:
    // Entries are noted in list order, so when two share a code the lower index is the one that
    // gets found.
    explicit CodeFinder(const std::vector<DHLithyPattern>& patterns)
    {
        for (size_t i = 0; i < patterns.size(); ++i)
            Note(patterns[i].VeinID, i);
    }
    void Note(const QString& veinId, size_t index)
    {
        // emplace does nothing when the key is already there, which is what keeps the first entry.
        // A code goes into one of the two maps, never both.
        double value = 0;
        if (NumericCode(veinId, value))
            m_numbers.emplace(value, index);
        m_texts.emplace(veinId.toCaseFolded(), index);
    }
    long long Find(const QString& code) const
    {
        // Must classify the code just as Note does, or it would search the wrong map. Numbers
        // match by value, so "1" finds an entry stored as "1.0"; other codes match regardless of
        // case, so "ab" finds "AB". The result is -1 when there is no match.
        double value = 0;
        if (NumericCode(code, value)) {
            const auto it = m_numbers.find(value);
            return it == m_numbers.end() ? -1 : (long long)it->second;
        }
        const auto it = m_texts.find(code.toCaseFolded());
        return it == m_texts.end() ? -1 : (long long)it->second;
    }

private:
    std::unordered_map<double, size_t> m_numbers;
    std::unordered_map<QString, size_t> m_texts;
};

} // namespace

// Brings the pattern list in line with the codes on the selected lines. A known code keeps its
// style and takes its name from the first row where it occurs, a new code gets a drawn entry with
// pattern 0 and the given colours, and an entry whose code does not occur is dropped. With no
// database or no code channel nothing is found, so the list comes back empty.
void MergeLithologyCodes(ZrDataBase* db, int codeChannel, int nameChannel, std::vector<DHLithyPattern>& patterns,
                         std::uint32_t stroke, std::uint32_t back)
{
    // One flag per entry, at the same index as in patterns. The two must grow together, because
    // the filter at the end reads them side by side.
    std::vector<char> seen(patterns.size(), 0);
    // The finder stores indexes rather than pointers, so they remain valid when push_back
    // reallocates the list.
    CodeFinder finder(patterns);
    const int lines = db ? db->GetLineCount() : 0;
    for (int l = 0; l < lines; ++l) {
        if (!db->GetLineSelect(l))
            continue;
        ZrLine* line = db->GetLine(l);
        if (!line)
            continue;
        // A negative channel number means no column was chosen. Without codes the line is skipped;
        // without names it is still scanned and its codes get empty names.
        const ZrChannel* codes = codeChannel >= 0 ? line->GetChannel(codeChannel) : nullptr;
        if (!codes)
            continue;
        const ZrChannel* names = nameChannel >= 0 ? line->GetChannel(nameChannel) : nullptr;
        const std::vector<QString> codeTexts = codes->GetChannelTexts();
        const std::vector<QString> nameTexts = names ? names->GetChannelTexts() : std::vector<QString>();
        // Logs repeat a code over many rows: a row with the text of the row
        // before finds the entry that row found, already seen and named.
        const QString* lastText = nullptr;
        for (size_t r = 0; r < codeTexts.size(); ++r) {
            if (lastText && codeTexts[r] == *lastText)
                continue;
            // Surrounding blanks do not make a different code, and a blank row adds no entry.
            const QString code = codeTexts[r].trimmed();
            if (code.isEmpty())
                continue;
            const long long found = finder.Find(code);
            if (found < 0) {
                DHLithyPattern entry;
                entry.VeinID = code;
                entry.VeinstrDraw = 1;
                // The name column may have fewer rows than the code column; rows past its end give
                // an empty name.
                entry.VeinstrCode = r < nameTexts.size() ? nameTexts[r] : QString();
                entry.VeinVeinID = 0;
                entry.VeinVeinClr = stroke;
                entry.VeinBackClr = back;
                // The entry, its flag and its finder record are added together. The flag starts at
                // 1 because the name has just been taken from this row, so a later row cannot
                // replace it.
                patterns.push_back(std::move(entry));
                seen.push_back(1);
                finder.Note(code, patterns.size() - 1);
            } else if (!seen[size_t(found)]) {
                // First sighting of an entry that was already in the list. Only the name is
                // refreshed, even if that makes it empty; the code text, the pattern and the
                // colours stay.
                patterns[size_t(found)].VeinstrCode = r < nameTexts.size() ? nameTexts[r] : QString();
                seen[size_t(found)] = 1;
            }
            lastText = &codeTexts[r];
        }
    }
    // Entries not seen in this scan are left out here, and their styles go with them. The sort
    // that follows is by text, so "10" comes before "9".
    std::vector<DHLithyPattern> kept;
    kept.reserve(patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i)
        if (seen[i])
            kept.push_back(std::move(patterns[i]));
    // Codes are compared as texts, character by character. No two kept
    // entries share a code text (the later of two could never be found),
    // so this order is the one an exchange sort gives.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const DHLithyPattern& a, const DHLithyPattern& b) { return a.VeinID < b.VeinID; });
    patterns = std::move(kept);
}

QString LithologyCodeText(const QString& code)
{
    // For display only: the stored code keeps its text, while a number is shown without trailing
    // zeros, so "8.0" appears as "8".
    double value = 0;
    if (ProcessTools::IsAllNumber(code) && zr::ParseDouble(code, value))
        return zr::FormatTrimmed(value);
    return code;
}

} // namespace zr::scene3d::drillholes

namespace {

QLineEdit* MakeReadOnly(QWidget* owner, const QString& tip, int id)
{
    auto* e = new QLineEdit(owner);
    // Read-only rather than disabled, so the text can still be selected and copied.
    e->setReadOnly(true);
    e->setToolTip(tip);
    CZoralDialogEx::SetControlId(e, id);
    return e;
}

} // namespace

// Builds and connects the widgets. m_block supplies the database and the stored patterns, and has
// to be set before OnInitDialog, which fills the controls.
CDlg3DDHLithyGeoParam::CDlg3DDHLithyGeoParam(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Lithology Display Settings", "岩性显示设置"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\LithologySetting.htm"));

    m_nameColumn = new QComboBox(this);
    m_nameColumn->setToolTip(Tr("The column that names each lithology code", "给出每个岩性代码名称的列"));
    SetControlId(m_nameColumn, kNameColumn);

    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels({Tr("Lithology ID", "岩性编号"), Tr("Lithology Name", "岩性名称"), Tr("Pattern", "花纹")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because the style controls on the right edit the single entry at
    // m_current.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->verticalHeader()->setVisible(false);
    zr::scene3d::SetTableColumnWidths(*m_table, {80, 120, 100});
    m_table->setMinimumHeight(220);
    m_table->setToolTip(Tr("The lithology codes of the selected lines; grey rows are not drawn",
                           "所选测线中的岩性代码；灰色行不绘制"));
    SetControlId(m_table, kTable);

    m_drawLithology = new QCheckBox(Tr("Drawing Lithology", "绘制岩性"), this);
    m_drawLithology->setToolTip(Tr("Draw the intervals of this code", "绘制该代码的区间"));
    SetControlId(m_drawLithology, kDrawLithology);
    m_number = MakeReadOnly(this, Tr("The code as the table holds it", "表中的代码"), kNumber);
    m_name = MakeReadOnly(this, Tr("The name the code's first row gives", "该代码第一行给出的名称"), kName);
    m_exampleBox = new QLabel(this);
    m_exampleBox->setFixedSize(64, 64);
    // The sample picture is 32 pixels square and is stretched to fill this 64-pixel label.
    m_exampleBox->setScaledContents(true);
    m_exampleBox->setFrameShape(QFrame::Box);
    m_exampleBox->setToolTip(Tr("The pattern in its colours", "花纹及其颜色"));
    SetControlId(m_exampleBox, kExample);
    m_patternStyle = new QComboBox(this);
    m_patternStyle->setToolTip(Tr("The pattern; another one resets both colours to its own",
                                  "花纹；换成其他花纹时两种颜色重置为其默认色"));
    SetControlId(m_patternStyle, kPatternStyle);
    m_patternColorButton = new zr::ZrColorButton(this);
    m_patternColorButton->setToolTip(Tr("The colour of the pattern's strokes", "花纹线条的颜色"));
    SetControlId(m_patternColorButton, kPatternColor);
    m_backColorButton = new zr::ZrColorButton(this);
    m_backColorButton->setToolTip(Tr("The colour behind the pattern's strokes", "花纹线条后的背景颜色"));
    SetControlId(m_backColorButton, kBackColor);
    auto* batch = new QPushButton(Tr("Batch Settings", "批量设置"), this);
    batch->setToolTip(Tr("Give several codes one style", "为多个代码设置同一样式"));
    batch->setAutoDefault(false);
    SetControlId(batch, kBatch);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Tr("Lithology Name Column", "岩性名称列"), this));
    top->addWidget(m_nameColumn, 1);

    auto* style = new QGroupBox(Tr("Lithology Style", "岩性样式"), this);
    auto* grid = new QGridLayout(style);
    grid->setColumnStretch(1, 1);
    // row advances after the last widget of each grid row, so a label and its field share a
    // number. A new row inserted here moves the later ones down by itself.
    int row = 0;
    grid->addWidget(m_drawLithology, row++, 0, 1, 2);
    grid->addWidget(new QLabel(Tr("Lithology Number", "岩性编号"), style), row, 0);
    grid->addWidget(m_number, row++, 1);
    grid->addWidget(new QLabel(Tr("Lithology Name", "岩性名称"), style), row, 0);
    grid->addWidget(m_name, row++, 1);
    grid->addWidget(new QLabel(Tr("Example", "示例"), style), row, 0);
    grid->addWidget(m_exampleBox, row++, 1);
    grid->addWidget(new QLabel(Tr("Pattern Style", "花纹样式"), style), row, 0);
    grid->addWidget(m_patternStyle, row++, 1);
    grid->addWidget(new QLabel(Tr("Pattern Color", "花纹颜色"), style), row, 0);
    grid->addWidget(m_patternColorButton, row++, 1);
    grid->addWidget(new QLabel(Tr("Background Color", "背景颜色"), style), row, 0);
    grid->addWidget(m_backColorButton, row++, 1);
    grid->setRowStretch(row++, 1);
    grid->addWidget(batch, row, 0, 1, 2);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_table, 1);
    middle->addWidget(style);

    // OK runs OnOK, which decides whether the dialog closes.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Keep these styles", "保存这些样式"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    // Never smaller than what the rows need, whatever the screen.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addWidget(buttons);

    // These signals come from user actions and not from setCurrentIndex, setCurrentCell or
    // setChecked. Code that changes a control therefore calls the handler itself where it needs
    // the effect.
    connect(m_nameColumn, &QComboBox::activated, this, [this](int) { ScanLithologyCodes(); });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int, int) { OnPatternTableClick(); });
    connect(m_patternStyle, &QComboBox::activated, this, [this](int) { OnPatternStyleChanged(); });
    connect(m_drawLithology, &QCheckBox::clicked, this, [this] { OnDrawLithologyCheck(); });
    connect(m_patternColorButton, &QPushButton::clicked, this, [this] { OnPatternColor(); });
    connect(m_backColorButton, &QPushButton::clicked, this, [this] { OnBackgroundColor(); });
    connect(batch, &QPushButton::clicked, this, [this] { OnBatchSettings(); });
}

CDlg3DDHLithyGeoParam::~CDlg3DDHLithyGeoParam() = default;

void CDlg3DDHLithyGeoParam::OnInitDialog()
{
    // The dialog is reset before the checks below, so when there is no block, database or current
    // line it shows empty lists rather than old ones.
    m_nameColumn->clear();
    m_patternStyle->clear();
    m_table->setRowCount(0);
    m_patterns.clear();
    m_current = -1;
    ZrDataBase* db = m_block ? m_block->database : nullptr;
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line)
        return;
    // The first channel whose name contains both "geo" and "code" in either case, such as
    // "GeoCode", is proposed as the name column.
    int guess = -1;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        const QString name = channel ? channel->GetChannelName() : QString();
        // An item is added for a null channel too, with an empty text. The position in the list is
        // used as the channel number, so skipping one would shift the rest.
        m_nameColumn->addItem(name);
        const QString lower = name.toLower();
        if (guess < 0 && lower.contains(QLatin1String("geo")) && lower.contains(QLatin1String("code")))
            guess = c;
    }
    // Filling an empty combo box selects its first item, so setting -1 is what shows that no
    // column was guessed. This has to come before the scan, which reads the current index.
    m_nameColumn->setCurrentIndex(guess);
    for (int p = 0; p < dh::LithologyPatternCount(); ++p)
        m_patternStyle->addItem(dh::LithologyPatternName(p));
    m_patternStyle->setCurrentIndex(0);
    // From here on the dialog edits this copy, and the block keeps its own list until OnOK.
    // m_block cannot be null here, since a line was found through it.
    m_patterns = m_block->Patterns;
    ScanLithologyCodes();
}

void CDlg3DDHLithyGeoParam::ScanLithologyCodes()
{
    if (!m_block)
        return;
    // Runs on the working copy, so choosing another name column renames the codes and keeps the
    // style changes made so far. New codes start with the two default colours of pattern 0.
    dh::MergeLithologyCodes(m_block->database, m_block->LithyGeoID, m_nameColumn->currentIndex(), m_patterns,
                            dh::LithologyPatternDefaultStroke(0), dh::LithologyPatternDefaultBack(0));
    FillPatternTable();
}

void CDlg3DDHLithyGeoParam::FillPatternTable()
{
    // Going through zero rows deletes the old cells and drops the table's current row, which is
    // why the current entry is chosen again below.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_patterns.size()));
    for (size_t i = 0; i < m_patterns.size(); ++i) {
        const dh::DHLithyPattern& e = m_patterns[i];
        // Row i shows entry i. The click handler and the colouring rely on this, so the table must
        // not be sorted on its own.
        m_table->setItem(int(i), 0, dh::CentredTableItem(dh::LithologyCodeText(e.VeinID)));
        m_table->setItem(int(i), 1, dh::CentredTableItem(e.VeinstrCode));
        m_table->setItem(int(i), 2, dh::CentredTableItem(dh::LithologyPatternName(e.VeinVeinID)));
    }
    OnPatternTableCustomDraw();
    // Shows the current entry again after a rebuild. Setting the current cell from code emits no
    // cellClicked, so the handler is called directly. An index that no longer fits becomes -1,
    // meaning no current entry.
    if (m_current >= 0 && size_t(m_current) < m_patterns.size()) {
        m_table->setCurrentCell(m_current, 0);
        m_table->scrollToItem(m_table->item(m_current, 0));
        OnPatternTableClick();
    } else {
        m_current = -1;
    }
}

void CDlg3DDHLithyGeoParam::OnPatternTableCustomDraw()
{
    // Repaints the rows from the draw flags, with one colour for drawn and another for hidden
    // entries. It must run again after a flag changes or the cells are replaced. The loop stops at
    // the shorter of the table and the list.
    for (int r = 0; r < m_table->rowCount() && size_t(r) < m_patterns.size(); ++r) {
        const QBrush brush(zr::scene3d::ColorFromRef(m_patterns[size_t(r)].VeinstrDraw == 0 ? kHiddenRowColor : kShownRowColor));
        for (int c = 0; c < m_table->columnCount(); ++c)
            if (QTableWidgetItem* item = m_table->item(r, c))
                item->setBackground(brush);
    }
}

void CDlg3DDHLithyGeoParam::ClickRow(int row)
{
    // Does from code what a user's click does: the row is made current first, because the handler
    // asks the table for it.
    m_table->setCurrentCell(row, 0);
    OnPatternTableClick();
}

void CDlg3DDHLithyGeoParam::OnPatternTableClick()
{
    const int row = m_table->currentRow();
    if (row < 0 || size_t(row) >= m_patterns.size())
        return;
    // m_current has to be set before the controls are filled, because OnPatternStyleChanged,
    // called at the end, works on that entry.
    m_current = row;
    const dh::DHLithyPattern& e = m_patterns[size_t(row)];
    m_drawLithology->setChecked(e.VeinstrDraw != 0);
    m_number->setText(dh::LithologyCodeText(e.VeinID));
    m_name->setText(e.VeinstrCode);
    // A pattern number outside the list shows as no choice, and the entry keeps its number.
    m_patternStyle->setCurrentIndex(e.VeinVeinID >= 0 && e.VeinVeinID < m_patternStyle->count() ? e.VeinVeinID : -1);
    m_patternColorButton->SetColor(e.VeinVeinClr);
    m_backColorButton->SetColor(e.VeinBackClr);
    // Called for its refresh of the cell and the sample. The combo box now holds the entry's own
    // pattern, so previous and new are equal and the colours are not reset.
    OnPatternStyleChanged();
}

void CDlg3DDHLithyGeoParam::ShowExample(int pattern)
{
    if (m_current < 0 || size_t(m_current) >= m_patterns.size())
        return;
    const dh::DHLithyPattern& e = m_patterns[size_t(m_current)];
    // The pattern is a parameter, but the colours come from the current entry, so they must be
    // stored there before this is called.
    m_example = dh::LithologyPatternImage(pattern, e.VeinVeinClr, e.VeinBackClr);
    // A pattern outside the table gives a null image, and the empty pixmap then clears the sample.
    m_exampleBox->setPixmap(m_example.isNull() ? QPixmap() : QPixmap::fromImage(m_example));
}

void CDlg3DDHLithyGeoParam::OnPatternStyleChanged()
{
    const int pattern = m_patternStyle->currentIndex();
    if (pattern < 0 || m_current < 0 || size_t(m_current) >= m_patterns.size())
        return;
    dh::DHLithyPattern& e = m_patterns[size_t(m_current)];
    // The old number is saved before it is overwritten, since the colour rule below needs both.
    const int previous = e.VeinVeinID;
    e.VeinVeinID = pattern;
    // Colours are reset only on a real change between two known patterns. Going from 0 to 3 takes
    // the defaults of 3; choosing 3 again keeps colours picked by hand, and so does leaving an
    // unknown number such as 12.
    if (previous >= 0 && previous < dh::LithologyPatternCount() && previous != pattern) {
        e.VeinVeinClr = dh::LithologyPatternDefaultStroke(pattern);
        e.VeinBackClr = dh::LithologyPatternDefaultBack(pattern);
        m_patternColorButton->SetColor(e.VeinVeinClr);
        m_backColorButton->SetColor(e.VeinBackClr);
    }
    if (QTableWidgetItem* cell = m_table->item(m_current, 2))
        cell->setText(dh::LithologyPatternName(pattern));
    ShowExample(pattern);
}

void CDlg3DDHLithyGeoParam::OnDrawLithologyCheck()
{
    if (m_current < 0 || size_t(m_current) >= m_patterns.size())
        return;
    // The flag is stored first, because the repaint takes the row's colour from it.
    m_patterns[size_t(m_current)].VeinstrDraw = m_drawLithology->isChecked() ? 1 : 0;
    OnPatternTableCustomDraw();
}

void CDlg3DDHLithyGeoParam::OnPatternColor()
{
    if (m_current < 0 || size_t(m_current) >= m_patterns.size())
        return;
    dh::DHLithyPattern& e = m_patterns[size_t(m_current)];
    // The picker works directly on the entry's stroke colour. If it returns false, the button and
    // the sample are left as they are.
    if (!zr::PickPlainColorRef(e.VeinVeinClr, e.VeinVeinClr, this))
        return;
    m_patternColorButton->SetColor(e.VeinVeinClr);
    // The sample is redrawn with the entry's stored pattern number.
    ShowExample(e.VeinVeinID);
}

void CDlg3DDHLithyGeoParam::OnBackgroundColor()
{
    if (m_current < 0 || size_t(m_current) >= m_patterns.size())
        return;
    dh::DHLithyPattern& e = m_patterns[size_t(m_current)];
    if (!zr::PickPlainColorRef(e.VeinBackClr, e.VeinBackClr, this))
        return;
    m_backColorButton->SetColor(e.VeinBackClr);
    ShowExample(e.VeinVeinID);
}

void CDlg3DDHLithyGeoParam::OnBatchSettings()
{
    CDlg3DDHLithyBatchSet batch(this);
    // The list and the current row are handed over before OnInitDialog, which reads both.
    batch.CurrentIndex = m_current;
    batch.Patterns = m_patterns;
    batch.OnInitDialog();
    // The batch dialog worked on its own copy, so leaving it any other way than by accepting loses
    // nothing here.
    if (zr::ZrOpenDialog::OpenAndWait(batch) != QDialog::Accepted)
        return;
    // The batch keeps the number and order of the entries, so m_current still points to the same
    // code, and rebuilding the table reloads its style into the controls.
    m_patterns = std::move(batch.Patterns);
    FillPatternTable();
}

bool CDlg3DDHLithyGeoParam::OnOK()
{
    // An empty list is refused, for instance when the scan found no codes, so it cannot replace
    // the patterns stored in the block.
    if (m_patterns.empty() || !m_block) {
        zr::ZrMessageBox::Show(Tr("The lithology pattern does not exist!", "岩性花纹不存在！"), QStringLiteral("Tip!"),
                               QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // The only place where the block's patterns are written; leaving the dialog without OK keeps
    // the old list.
    m_block->Patterns = m_patterns;
    accept();
    return true;
}
