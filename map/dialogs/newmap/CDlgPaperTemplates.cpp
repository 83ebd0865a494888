#include "map/dialogs/newmap/CDlgPaperTemplates.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <algorithm>
#include <utility>

#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::model::PaperSizeTable;
using zr::model::PaperTemplateTable;
using zr::model::ZrPaperSize;
using zr::model::ZrTemplate;

namespace {

QString G(double v)
{
    return QString::asprintf("%g", v);
}

QTreeWidget* MakeReportList(QWidget* parent, const QStringList& headers, const QList<int>& widths)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(headers);
    // Cell borders drawn by a style sheet also take over the selected row's
    // colours: give them back, or the chosen row's text cannot be read.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                       "QTreeView::item:selected { background: palette(highlight);"
                                       " color: palette(highlighted-text); }"));
    const QFontMetrics metrics(list->header()->font());
    for (int i = 0; i < widths.size(); ++i) {
        // Every heading reads whole.
        const int heading = i < headers.size() ? metrics.horizontalAdvance(headers[i]) + 24 : 0;
        list->setColumnWidth(i, std::max(widths[i], heading));
        list->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    return list;
}

void AddRow(QTreeWidget* list, const QStringList& cells)
{
    auto* item = new QTreeWidgetItem(list, cells);
    for (int i = 0; i < cells.size(); ++i)
        item->setTextAlignment(i, Qt::AlignCenter);
}

void SelectRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item)
        return;
    list->setCurrentItem(item);
    list->setFocus();
    list->scrollToItem(item);
}

int SelectedRow(QTreeWidget* list)
{
    QTreeWidgetItem* item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) : -1;
}

QString FourF(double a, double b, double c, double d)
{
    return QString::asprintf("%f,%f,%f,%f", a, b, c, d);
}

} // namespace

// ---- preview ----------------------------------------------------------------

CChartTemplatePerview::CChartTemplatePerview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 200);
}

void CChartTemplatePerview::SetTemplate(const zr::model::ZrTemplate& t)
{
    m_template = t;
    PaperSizeTable papers;
    const ZrPaperSize* paper = papers.FindPaper(m_template.paperName);
    m_paperWidth = paper ? paper->Width : 0.0;
    m_paperHeight = paper ? paper->Height : 0.0;
}

void CChartTemplatePerview::DrawPreview()
{
    const QSize size = this->size().isValid() ? this->size() : QSize(1, 1);
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(QColor(255, 255, 255));
    const QRectF area = QRectF(0, 0, size.width(), size.height()).adjusted(10, 10, -10, -10);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    double W = m_paperWidth, H = m_paperHeight;
    if (m_template.Rotation != 0)
        std::swap(W, H);
    if (!(W > 0) || !(H > 0))
        return;
    const ZrTemplate& t = m_template;
    const QRectF paperRect(0, 0, W, H);
    const QRectF outer = QRectF(QPointF(t.out_Left, t.out_Top), QPointF(W - t.out_Right, H - t.out_Bottom));
    const QRectF frame = outer.adjusted(t.frameSize, t.frameSize, -t.frameSize, -t.frameSize);
    const QRectF inner = QRectF(QPointF(frame.left() + t.in_Left, frame.top() + t.in_Top),
                                QPointF(frame.right() - t.in_Right, frame.bottom() - t.in_Bottom));
    double s, dx = 0, dy = 0;
    if (area.height() / H > area.width() / W) {
        s = area.width() / W;
        dy = (area.height() - s * H) / 2;
    } else {
        s = area.height() / H;
        dx = (area.width() - s * W) / 2;
    }
    auto map = [&](double x, double y) {
        return QPointF(area.left() + dx + s * x, area.top() + dy + s * y);
    };
    QPainter p(&m_image);
    auto outline = [&](const QRectF& r, int grey) {
        p.setPen(QPen(QColor(grey, grey, grey), 1));
        const QPointF a = map(r.left(), r.top()), b = map(r.right(), r.top());
        const QPointF c = map(r.right(), r.bottom()), d = map(r.left(), r.bottom());
        p.drawLine(a, b);
        p.drawLine(b, c);
        p.drawLine(c, d);
        p.drawLine(d, a);
    };
    outline(paperRect, 144);
    outline(outer, 50);
    outline(frame, 50);
    outline(inner, 50);
}

void CChartTemplatePerview::paintEvent(QPaintEvent*)
{
    if (m_image.size() != size())
        DrawPreview();
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// ---- paper editor -----------------------------------------------------------

CDlgPaperEdit::CDlgPaperEdit(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(QStringLiteral("Paper Editing"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\PaperEditing.htm"));
    m_list = MakeReportList(this, {QStringLiteral("Paper Name"), QStringLiteral("Horizontal Width"),
                                   QStringLiteral("Horizontal Height")},
                            {70, 80, 80});
    m_name = new QLineEdit(this);
    m_width = new QLineEdit(this);
    m_height = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Paper Name"), m_name);
    form->addRow(QStringLiteral("Width(mm)"), m_width);
    form->addRow(QStringLiteral("Height(mm)"), m_height);
    m_modify = new QPushButton(QStringLiteral("Modify"), this);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_modify, m_add, m_delete, ok})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { OnListClick(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CDlgPaperEdit::OnInitDialog()
{
    FillList();
    ShowPaper(m_current);
}

void CDlgPaperEdit::FillList()
{
    m_list->clear();
    for (int i = 0; i < m_table.GetCount(); ++i) {
        const ZrPaperSize* p = m_table.GetAt(i);
        AddRow(m_list, {p->Media, zr::FormatTrimmed(p->Width * 10), zr::FormatTrimmed(p->Height * 10)});
    }
    SelectRow(m_list, m_current);
}

void CDlgPaperEdit::ShowPaper(int index)
{
    if (index < 0)
        return;
    const ZrPaperSize* p = m_table.GetAt(index);
    if (!p)
        return;
    m_current = index;
    m_name->setText(p->Media);
    m_width->setText(G(p->Width * 10));
    m_height->setText(G(p->Height * 10));
    const bool own = index >= zr::newmap::kBuiltinPapers;
    m_modify->setEnabled(own);
    m_delete->setEnabled(own);
}

void CDlgPaperEdit::OnListClick()
{
    const int row = SelectedRow(m_list);
    if (row >= 0)
        ShowPaper(row);
}

bool CDlgPaperEdit::ReadFields(ZrPaperSize& paper)
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, QStringLiteral("Paper Name"));
    AddCheckEditBox(m_width, kReal, true, QStringLiteral("Width(mm)"));
    AddCheckEditBox(m_height, kReal, true, QStringLiteral("Height(mm)"));
    if (!CheckControlSet())
        return false;
    paper.Media = m_name->text().trimmed();
    paper.Width = m_width->text().trimmed().toDouble() / 10.0;
    paper.Height = m_height->text().trimmed().toDouble() / 10.0;
    return true;
}

void CDlgPaperEdit::OnModify()
{
    ZrPaperSize* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    if (!cur || m_current < zr::newmap::kBuiltinPapers)
        return;
    ZrPaperSize read;
    if (!ReadFields(read))
        return;
    *cur = read;
    m_table.Save();
    FillList();
}

void CDlgPaperEdit::OnAdd()
{
    auto paper = std::make_unique<ZrPaperSize>();
    if (!ReadFields(*paper))
        return;
    if (m_table.FindPaper(paper->Media)) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The paper %1 already exists, please change the paper name!").arg(paper->Media), QStringLiteral("Tip!"), this);
        return;
    }
    const QString name = paper->Media;
    m_table.Append(std::move(paper));
    m_table.Save();
    FillList();
    zr::ZrMessageBox::Info(QStringLiteral("Paper %1 has been successfully added!").arg(name), QStringLiteral("Tip!"), this);
}

void CDlgPaperEdit::OnDelete()
{
    ZrPaperSize* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    if (!cur || m_current < zr::newmap::kBuiltinPapers)
        return;
    if (!zr::ZrMessageBox::AskYesNo(
            QStringLiteral("Are you sure to permanently delete the template %1?").arg(cur->Media), QStringLiteral("Tip!"), this))
        return;
    m_table.Remove(cur);
    m_table.Save();
    FillList();
}

// ---- template editor --------------------------------------------------------

CDlgTemplateEdit::CDlgTemplateEdit(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(QStringLiteral("Edit Map Template"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\EditMapTemplate.htm"));
    m_list = MakeReportList(this,
                            {QStringLiteral("Template Name"), QStringLiteral("Paper Size"), QStringLiteral("Paper Orientation"),
                             QStringLiteral("Outer Margins (up, down, left, and right)"),
                             QStringLiteral("Inner Margins (up, down, left, and right)"), QStringLiteral("Border Spacing"),
                             QStringLiteral("Grid Expand Size")},
                            {70, 70, 70, 80, 80, 70, 70});
    m_list->setMinimumHeight(160); // several templates in view
    m_name = new QLineEdit(this);
    m_paper = new QComboBox(this);
    m_newPaper = new QPushButton(QStringLiteral("New Paper"), this);
    m_rotation = new QComboBox(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Template Name"), m_name);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(m_paper, 1);
    paperRow->addWidget(m_newPaper);
    form->addRow(QStringLiteral("Paper Size"), paperRow);
    form->addRow(QStringLiteral("Paper Orientation"), m_rotation);
    const char* const labels[10] = {"Outer Margins (mm) Up", "Outer Margins (mm) Down", "Outer Margins (mm) Left",
                                    "Outer Margins (mm) Right", "Inner Margins (mm) Up", "Inner Margins (mm) Down",
                                    "Inner Margins (mm) Left", "Inner Margins (mm) Right", "Border Spacing(mm)",
                                    "Grid Expansion Size(mm)"};
    for (int i = 0; i < 10; ++i) {
        m_lengths[i] = new QLineEdit(this);
        form->addRow(QString::fromLatin1(labels[i]), m_lengths[i]);
    }
    m_modify = new QPushButton(QStringLiteral("Modify"), this);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_modify, m_add, m_delete, ok})
        buttons->addWidget(b);
    m_preview = new CChartTemplatePerview(this);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(buttons);
    auto* fields = new QHBoxLayout;
    fields->addLayout(left);
    fields->addWidget(m_preview, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list);
    top->addLayout(fields);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { OnListClick(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_newPaper, &QPushButton::clicked, this, [this] { OnNewPaper(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CDlgTemplateEdit::OnInitDialog()
{
    m_rotation->clear();
    m_rotation->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    m_rotation->setCurrentIndex(0);
    FillPaperList();
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::FillPaperList()
{
    m_paper->clear();
    PaperSizeTable papers;
    for (int i = 0; i < papers.GetCount(); ++i)
        m_paper->addItem(papers.GetAt(i)->Media);
    m_paper->setCurrentIndex(m_paper->count() > 0 ? 0 : -1);
}

void CDlgTemplateEdit::FillTemplateList()
{
    m_list->clear();
    for (int i = 0; i < m_table.GetCount(); ++i) {
        const ZrTemplate* t = m_table.GetAt(i);
        AddRow(m_list, {t->name, t->paperName,
                        t->Rotation != 0 ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"),
                        FourF(t->out_Top, t->out_Bottom, t->out_Left, t->out_Right),
                        FourF(t->in_Top, t->in_Bottom, t->in_Left, t->in_Right),
                        zr::FormatTrimmed(t->frameSize * 10), zr::FormatTrimmed(t->DataExtend * 10)});
    }
    SelectRow(m_list, m_current);
}

void CDlgTemplateEdit::ShowTemplate(int index)
{
    if (index < 0)
        return;
    const ZrTemplate* t = m_table.GetAt(index);
    if (!t)
        return;
    m_current = index;
    m_name->setText(t->name);
    int paper = -1;
    for (int i = 0; i < m_paper->count(); ++i) {
        if (m_paper->itemText(i).compare(t->paperName, Qt::CaseInsensitive) == 0) {
            paper = i;
            break;
        }
    }
    m_paper->setCurrentIndex(paper);
    m_rotation->setCurrentIndex(t->Rotation != 0 ? 1 : 0);
    const double values[10] = {t->out_Top, t->out_Bottom, t->out_Left, t->out_Right, t->in_Top,
                               t->in_Bottom, t->in_Left, t->in_Right, t->frameSize, t->DataExtend};
    for (int i = 0; i < 10; ++i)
        m_lengths[i]->setText(G(values[i] * 10));
    m_preview->SetTemplate(*t);
    m_preview->DrawPreview();
    m_preview->repaint();
    const bool own = index >= zr::newmap::kBuiltinTemplates;
    m_modify->setEnabled(own);
    m_delete->setEnabled(own);
}

void CDlgTemplateEdit::OnListClick()
{
    const int row = SelectedRow(m_list);
    if (row >= 0)
        ShowTemplate(row);
}

bool CDlgTemplateEdit::ReadFields(ZrTemplate& tmpl)
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, QStringLiteral("Template Name"));
    AddCheckComboBox(m_paper, kTextNotEmpty, true, QStringLiteral("Paper Size"));
    AddCheckComboBox(m_rotation, kTextNotEmpty, true, QStringLiteral("Paper Orientation"));
    for (QLineEdit* e : m_lengths)
        AddCheckEditBox(e, kReal, true);
    if (!CheckControlSet())
        return false;
    tmpl.name = m_name->text().trimmed();
    tmpl.paperName = m_paper->currentText();
    tmpl.Rotation = m_rotation->currentIndex();
    double v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = m_lengths[i]->text().trimmed().toDouble() / 10.0;
    tmpl.out_Top = v[0];
    tmpl.out_Bottom = v[1];
    tmpl.out_Left = v[2];
    tmpl.out_Right = v[3];
    tmpl.in_Top = v[4];
    tmpl.in_Bottom = v[5];
    tmpl.in_Left = v[6];
    tmpl.in_Right = v[7];
    tmpl.frameSize = v[8];
    tmpl.DataExtend = v[9];
    return true;
}

void CDlgTemplateEdit::OnModify()
{
    ZrTemplate* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    if (!cur || m_current < zr::newmap::kBuiltinTemplates)
        return;
    ZrTemplate read;
    if (!ReadFields(read))
        return;
    read.name = cur->name; // a template keeps its name: maps refer to it
    *cur = read;
    m_table.Save();
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::OnAdd()
{
    auto tmpl = std::make_unique<ZrTemplate>();
    if (!ReadFields(*tmpl))
        return;
    if (m_table.FindTemplate(tmpl->name)) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The template %1 already exists, please rename the template!").arg(tmpl->name), QStringLiteral("Tip!"), this);
        return;
    }
    m_table.Append(std::move(tmpl));
    m_table.Save();
    m_current = m_table.GetCount() - 1;
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::OnDelete()
{
    ZrTemplate* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    if (!cur || m_current < zr::newmap::kBuiltinTemplates)
        return;
    if (!zr::ZrMessageBox::AskYesNo(
            QStringLiteral("Are you sure to permanently delete the template %1?").arg(cur->name), QStringLiteral("Tip!"), this))
        return;
    m_table.Remove(cur);
    m_table.Save();
    m_current = m_table.GetCount() - 1;
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::OnNewPaper()
{
    const int index = m_paper->currentIndex();
    if (index < 0)
        return;
    {
        CDlgPaperEdit dlg(this);
        dlg.SetCurrentIndex(index);
        dlg.OnInitDialog();
        zr::ZrModalDialog::Run(dlg);
    }
    FillPaperList();
    if (index < m_paper->count())
        m_paper->setCurrentIndex(index);
}

// ---- chooser ----------------------------------------------------------------

CDlgTemplateManager::CDlgTemplateManager(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(QStringLiteral("Drawing Management of Map Template"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\MapTemplateManagement.htm"));
    m_combo = new QComboBox(this);
    auto* edit = new QPushButton(QStringLiteral("Edit"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Template Name"), this));
    row->addWidget(m_combo, 1);
    row->addWidget(edit);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(ok, 0, Qt::AlignRight);
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (OnOK())
            accept();
    });
}

void CDlgTemplateManager::FillCombo()
{
    QStringList names;
    m_table.GetTemplateNames(names);
    m_combo->clear();
    m_combo->addItems(names);
}

void CDlgTemplateManager::OnInitDialog()
{
    if (!m_table.LastMessage().isEmpty())
        zr::ZrMessageBox::Warning(m_table.LastMessage(), QStringLiteral("Tip!"), this);
    FillCombo();
    m_combo->setCurrentIndex(m_current >= 0 && m_current < m_combo->count() ? m_current : -1);
}

void CDlgTemplateManager::OnEdit()
{
    const int index = m_combo->currentIndex();
    if (index < 0)
        return;
    {
        CDlgTemplateEdit dlg(this);
        dlg.SetCurrentIndex(index);
        dlg.OnInitDialog();
        zr::ZrModalDialog::Run(dlg);
    }
    // The editor wrote the file; a damaged file keeps what was read before.
    if (!m_table.Reload() && !m_table.LastMessage().isEmpty())
        zr::ZrMessageBox::Warning(m_table.LastMessage(), QStringLiteral("Tip!"), this);
    FillCombo();
    m_combo->setCurrentIndex(index < m_combo->count() ? index : -1);
}

bool CDlgTemplateManager::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_combo, kTextNotEmpty, true, QStringLiteral("Template Name"));
    if (!CheckControlSet())
        return false;
    const int index = m_combo->currentIndex();
    if (index < 0 || !m_table.GetAt(index)) {
        zr::ZrMessageBox::Warning(QStringLiteral("There is no this template!"), QStringLiteral("Tip!"), this);
        return false;
    }
    m_current = index;
    return true;
}
