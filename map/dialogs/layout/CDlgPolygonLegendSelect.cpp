/*
 * Edits a private copy of legend entries through a list, one checkbox and one text field. Row n of
 * the list stands for m_entries[n], and m_current names the entry that the two fields show and
 * write to. An edit goes into the entry first, then the row's text is made again from it. The
 * caller loads the dialog with SetEntries and reads Entries after an accepted close.
 */
#include "map/dialogs/layout/CDlgPolygonLegendSelect.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/SymbolList.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <utility>

using zr::mapdlg::Tr;

namespace {

constexpr int kDescriptionWidth = 120;
constexpr int kLegendWidth = 150;

} // namespace

CDlgPolygonLegendSelect::CDlgPolygonLegendSelect(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Region Symbol Selection", "区符号选择"));

    m_list = zr::edit::MakeSymbolList(this);
    m_list->setHorizontalHeaderLabels({Tr("Description", "描述"), Tr("Legend", "图例")});
    m_list->setColumnWidth(0, kDescriptionWidth);
    m_list->setColumnWidth(1, kLegendWidth);
    m_list->setMinimumWidth(kDescriptionWidth + kLegendWidth + 24);
    m_list->setMinimumHeight(4 * 50 + 30);
    m_list->setToolTip(Tr("Click a symbol to choose whether it is drawn and to describe it",
                          "点击符号以选择是否绘制并填写描述"));
    m_draw = new QCheckBox(Tr("Draw", "绘制"), this);
    m_draw->setToolTip(Tr("Draw this symbol in the legend", "在图例中绘制此符号"));
    m_description = new QLineEdit(this);
    m_description->setToolTip(Tr("The text beside the symbol in the legend", "图例中符号旁的文字"));

    auto* form = new QFormLayout;
    form->addRow(m_draw);
    form->addRow(Tr("Description", "描述"), m_description);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Use the chosen symbols and descriptions", "使用所选符号与描述"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_list, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SetCurrentRow(row); });
    // The clicked signal is used because setChecked does not emit it; SetCurrentRow can therefore
    // set the box for another entry without writing anything back. In the same way, setText does
    // not emit editingFinished.
    connect(m_draw, &QCheckBox::clicked, this, [this](bool checked) { OnDrawClicked(checked); });
    connect(m_description, &QLineEdit::editingFinished, this, [this] { CommitDescription(); });
}

CDlgPolygonLegendSelect::~CDlgPolygonLegendSelect() = default;

void CDlgPolygonLegendSelect::SetEntries(std::vector<zr::layout::PolygonParam> entries)
{
    m_entries = std::move(entries);
    // No entry is current while the rows are rebuilt, so the edit handlers have nothing to write
    // to.
    m_current = -1;
    {
        // Changes of the current cell during the rebuild must not reach SetCurrentRow while the
        // list and m_entries are out of step.
        const QSignalBlocker block(m_list);
        m_list->setRowCount(0);
        for (const zr::layout::PolygonParam& entry : m_entries) {
            zr::edit::SymbolEntry symbol;
            symbol.kind = zr::edit::kSymbolPolygon;
            symbol.polygon = entry.symbol;
            zr::edit::AddSymbolRow(m_list, symbol, zr::layout::RegionSelectionRowText(entry));
        }
    }
    // Needed for an empty list, where SetCurrentRow is not called and the fields would go on
    // showing an entry of the former list.
    m_draw->setChecked(false);
    m_description->clear();
    if (!m_entries.empty())
        SetCurrentRow(0);
}

void CDlgPolygonLegendSelect::SetCurrentRow(int row)
{
    // The list reports row -1 when it has no current cell. Such a row is ignored, and the fields
    // stay with the entry they had.
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return;
    m_current = row;
    const zr::layout::PolygonParam& entry = m_entries[static_cast<size_t>(row)];
    m_draw->setChecked(entry.draw == 1);
    m_description->setText(entry.description);
    // This runs both from the list's own signal and from code. Only in the second case may the
    // list be on another row, and it is then moved with signals blocked so that the method is not
    // entered again.
    if (m_list->currentRow() != row) {
        const QSignalBlocker block(m_list);
        m_list->setCurrentCell(row, 0);
    }
}

void CDlgPolygonLegendSelect::OnDrawClicked(bool checked)
{
    if (m_current < 0)
        return;
    m_entries[static_cast<size_t>(m_current)].draw = checked ? 1 : 0;
    RefreshRowText(m_current);
}

void CDlgPolygonLegendSelect::CommitDescription()
{
    if (m_current < 0)
        return;
    m_entries[static_cast<size_t>(m_current)].description = m_description->text();
    RefreshRowText(m_current);
}

void CDlgPolygonLegendSelect::RefreshRowText(int row)
{
    // Column 0 alone depends on the draw mark and the description; the symbol sample beside it
    // stays as it is.
    if (QTableWidgetItem* item = m_list->item(row, 0))
        item->setText(zr::layout::RegionSelectionRowText(m_entries[static_cast<size_t>(row)]));
}

void CDlgPolygonLegendSelect::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    CZoralDialogEx::mousePressEvent(event);
}

bool CDlgPolygonLegendSelect::OnOK()
{
    // OK can be reached while the description field still has the focus, for instance with the
    // keyboard, so the typed text is stored before the entries are counted.
    CommitDescription();
    // At least one entry must be drawn; otherwise the dialog stays open with all edits kept.
    if (zr::layout::DrawnEntryCount(m_entries) == 0) {
        zr::ZrMessageBox::Info(QStringLiteral("There is no drawing legend!"), QString(), this);
        return false;
    }
    return true;
}

void CDlgPolygonLegendSelect::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
