/*
 * Lets the user choose a map template and edit the tables of templates and paper sizes behind it,
 * in three stacked dialogs: the chooser opens the template editor, which opens the paper editor.
 * Each change in an editor is saved at once, and the dialog underneath reads the file again when
 * the editor closes. Rows are addressed by their index in the table, so lists and combos must keep
 * table order. The starting index has to be set before OnInitDialog(), which is called by hand
 * before a dialog opens. Lengths are stored in a unit ten times the millimetre shown in the
 * fields: multiplied by 10 for display, divided by 10 on reading.
 */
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

#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::model::PaperSizeTable;
using zr::model::PaperTemplateTable;
using zr::model::ZrPaperSize;
using zr::model::ZrTemplate;
using zr::mapdlg::Tr;

namespace {

// Six significant digits without trailing zeros hide the small rounding error of the factor 10: a
// stored 29.7 appears as "297".
QString G(double v)
{
    return QString::asprintf("%g", v);
}

// The given widths are lower limits, not fixed sizes. Columns beyond the widths list keep the
// default width and alignment.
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
        // The wider of the two wins. With a wish of 70 and a heading 90 pixels wide, the column
        // gets 90 + 24 = 114.
        list->setColumnWidth(i, std::max(widths[i], heading));
        list->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    return list;
}

void AddRow(QTreeWidget* list, const QStringList& cells)
{
    // Passing the list to the constructor appends the row at the end and gives the list ownership
    // of it.
    auto* item = new QTreeWidgetItem(list, cells);
    for (int i = 0; i < cells.size(); ++i)
        item->setTextAlignment(i, Qt::AlignCenter);
}

void SelectRow(QTreeWidget* list, int row)
{
    // An index outside the list, -1 included, finds no item and changes nothing. Selecting a row
    // here sends no click, so callers fill the fields themselves with ShowPaper() or
    // ShowTemplate().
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
    // -1 stands for no current row, which the click handlers test before they use the number.
    return item ? list->indexOfTopLevelItem(item) : -1;
}

QString FourF(double a, double b, double c, double d)
{
    return zr::Format("%f,%f,%f,%f", a, b, c, d);
}

// The same question for templates and papers.
QString DeleteQuestion(const QString& name)
{
    return Tr("Are you sure to permanently delete the template %1?", "确定要永久删除模板%1吗？").arg(name);
}

// The labels of the ten length fields: outer margins, inner margins, border
// spacing and grid expansion.
QString LengthLabel(int i)
{
    // The index runs from 0 to 9. ShowTemplate() and ReadFields() use the same order; moving an
    // entry here alone would put a label beside the wrong value.
    static const char* const english[10] = {"Outer Margins (mm) Up", "Outer Margins (mm) Down",
                                            "Outer Margins (mm) Left", "Outer Margins (mm) Right",
                                            "Inner Margins (mm) Up", "Inner Margins (mm) Down",
                                            "Inner Margins (mm) Left", "Inner Margins (mm) Right",
                                            "Border Spacing(mm)", "Grid Expansion Size(mm)"};
    static const char* const chinese[10] = {"外边距(毫米) 上", "外边距(毫米) 下", "外边距(毫米) 左",
                                            "外边距(毫米) 右", "内边距(毫米) 上", "内边距(毫米) 下",
                                            "内边距(毫米) 左", "内边距(毫米) 右", "边框间距(毫米)",
                                            "网格扩展大小(毫米)"};
    return Tr(english[i], chinese[i]);
}

QString TipCaption()
{
    return Tr("Tip!", "提示！");
}

QString HorizontalText()
{
    return Tr("Horizontal", "横向");
}

QString VerticalText()
{
    return Tr("Vertical", "纵向");
}

// A table file that gave no record: the table said why when the file was
// missing, empty or too large; a file whose first line does not name the
// columns is reported here. Returns the message shown, empty when the file read.
QString ReportUnreadTable(int count, const QString& tableMessage, const QString& fileName, QWidget* parent)
{
    // Both cases return without a box: records were read, or the table has already told the user.
    // This prevents a second message about the same file.
    if (count > 0 || !tableMessage.isEmpty())
        return tableMessage;
    const QString text =
        Tr("File %1 holds no table this program can read (its first line must name the columns); nothing in it is "
           "changed.",
           "文件 %1 中没有可读取的表（首行须为列名），未做任何修改。")
            .arg(fileName);
    zr::ZrMessageBox::Warning(text, TipCaption(), parent);
    return text;
}

} // namespace

// ---- preview ----------------------------------------------------------------

CChartTemplatePerview::CChartTemplatePerview(QWidget* parent) : QWidget(parent)
{
    // Less the 10 pixel border that DrawPreview() leaves on each side, this gives a drawing area
    // of at least 180 by 180.
    setMinimumSize(200, 200);
}

void CChartTemplatePerview::SetTemplate(const zr::model::ZrTemplate& t)
{
    m_template = t;
    // A table is built for each call, so a paper just added in the paper editor is found. Only its
    // two numbers are kept, as the table ends with this method.
    PaperSizeTable papers;
    const ZrPaperSize* paper = papers.FindPaper(m_template.paperName);
    // An unknown paper gets size 0, and DrawPreview() then leaves the image white. Setting a
    // template does not redraw: the caller has to call DrawPreview() and repaint.
    m_paperWidth = paper ? paper->Width : 0.0;
    m_paperHeight = paper ? paper->Height : 0.0;
}

void CChartTemplatePerview::DrawPreview()
{
    const QSize size = this->size().isValid() ? this->size() : QSize(1, 1);
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(QColor(255, 255, 255));
    const QRectF area = QRectF(0, 0, size.width(), size.height()).adjusted(10, 10, -10, -10);
    // Stops in a widget no larger than the border, before a zero or negative area could reach the
    // scale.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    double W = m_paperWidth, H = m_paperHeight;
    // The table holds the sheet lying in one direction; any non-zero rotation turns it by swapping
    // the sides. The margins are not swapped, they belong to the sheet as it is seen.
    if (m_template.Rotation != 0)
        std::swap(W, H);
    // Written as "not greater than zero", so a value that is not a number stops here too. The
    // scale below divides by both sides.
    if (!(W > 0) || !(H > 0))
        return;
    const ZrTemplate& t = m_template;
    const QRectF paperRect(0, 0, W, H);
    // The rectangles nest from outside to inside in paper units, with the origin at the top left.
    // With W = 21, side margins of 1, a spacing of 0.5 and a left inner margin of 2, outer runs
    // from 1 to 20, frame from 1.5 to 19.5, and inner starts at 3.5.
    const QRectF outer = QRectF(QPointF(t.out_Left, t.out_Top), QPointF(W - t.out_Right, H - t.out_Bottom));
    const QRectF frame = outer.adjusted(t.frameSize, t.frameSize, -t.frameSize, -t.frameSize);
    const QRectF inner = QRectF(QPointF(frame.left() + t.in_Left, frame.top() + t.in_Top),
                                QPointF(frame.right() - t.in_Right, frame.bottom() - t.in_Bottom));
    double s, dx = 0, dy = 0;
    // The smaller of the two scales is used, so the sheet fits both ways, and the room left over
    // is split evenly. In a 180 by 180 area, a 42 by 29.7 sheet gets s = 180 / 42 = 4.29, is about
    // 127 high and moves down by about 26.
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
    // The corners are converted first and joined afterwards, so the pen stays one pixel wide
    // whatever the scale is.
    auto outline = [&](const QRectF& r, int grey) {
        p.setPen(QPen(QColor(grey, grey, grey), 1));
        const QPointF a = map(r.left(), r.top()), b = map(r.right(), r.top());
        const QPointF c = map(r.right(), r.bottom()), d = map(r.left(), r.bottom());
        p.drawLine(a, b);
        p.drawLine(b, c);
        p.drawLine(c, d);
        p.drawLine(d, a);
    };
    // The sheet edge is drawn in a lighter grey than the three rectangles, which tells paper from
    // layout.
    outline(paperRect, 144);
    outline(outer, 50);
    outline(frame, 50);
    outline(inner, 50);
}

void CChartTemplatePerview::paintEvent(QPaintEvent*)
{
    // The image is kept between paint events and made again only when the widget's size has
    // changed. New template data at the same size needs an explicit DrawPreview().
    if (m_image.size() != size())
        DrawPreview();
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// ---- paper editor -----------------------------------------------------------

CDlgPaperEdit::CDlgPaperEdit(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Paper Editing", "纸张编辑"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\PaperEditing.htm"));
    m_list = MakeReportList(this, {Tr("Paper Name", "纸张名称"), Tr("Horizontal Width", "横向宽度"),
                                   Tr("Horizontal Height", "横向高度")},
                            {70, 80, 80});
    m_name = new QLineEdit(this);
    m_width = new QLineEdit(this);
    m_height = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(Tr("Paper Name", "纸张名称"), m_name);
    form->addRow(Tr("Width(mm)", "宽度(毫米)"), m_width);
    form->addRow(Tr("Height(mm)", "高度(毫米)"), m_height);
    m_modify = new QPushButton(Tr("Modify", "修改"), this);
    m_add = new QPushButton(Tr("Add", "添加"), this);
    m_delete = new QPushButton(Tr("Delete", "删除"), this);
    auto* ok = new QPushButton(Tr("OK", "确定"), this);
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
    // OK just closes, since changes are saved by the buttons beside it. Text typed into the fields
    // without Modify or Add is dropped.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CDlgPaperEdit::OnInitDialog()
{
    // A file that gave no paper stays as it is: nothing is added over it.
    m_unread = m_table.GetCount() == 0;
    if (m_unread)
        ReportUnreadTable(0, m_table.LastMessage(), QLatin1String(PaperSizeTable::kFileName), this);
    m_add->setEnabled(!m_unread);
    FillList();
    // Comes after FillList(), which selects the row but leaves the fields and the Modify and
    // Delete buttons as they were.
    ShowPaper(m_current);
}

void CDlgPaperEdit::FillList()
{
    m_list->clear();
    for (int i = 0; i < m_table.GetCount(); ++i) {
        const ZrPaperSize* p = m_table.GetAt(i);
        // The shown numbers are in millimetres: a stored width of 21 appears as 210.
        AddRow(m_list, {p->Media, zr::FormatTrimmed(p->Width * 10), zr::FormatTrimmed(p->Height * 10)});
    }
    SelectRow(m_list, m_current);
}

void CDlgPaperEdit::ShowPaper(int index)
{
    if (index < 0)
        return;
    const ZrPaperSize* p = m_table.GetAt(index);
    // An index without a record leaves the fields and m_current as they were, so m_current changes
    // only to a row that exists.
    if (!p)
        return;
    m_current = index;
    m_name->setText(p->Media);
    m_width->setText(G(p->Width * 10));
    m_height->setText(G(p->Height * 10));
    // The first kBuiltinPapers rows are fixed and can be viewed but not changed. Counting starts
    // at 0, so the first row a user may edit has exactly that index.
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
    AddCheckEditBox(m_name, kTextNotEmpty, true, Tr("Paper Name", "纸张名称"));
    AddCheckEditBox(m_width, kReal, true, Tr("Width(mm)", "宽度(毫米)"));
    AddCheckEditBox(m_height, kReal, true, Tr("Height(mm)", "高度(毫米)"));
    if (!CheckControlSet())
        return false;
    paper.Media = m_name->text().trimmed();
    // Back from millimetres to the table's unit: "297" is stored as 29.7.
    paper.Width = m_width->text().trimmed().toDouble() / 10.0;
    paper.Height = m_height->text().trimmed().toDouble() / 10.0;
    return true;
}

void CDlgPaperEdit::OnModify()
{
    ZrPaperSize* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    // Repeats the rule behind the disabled button, so a built-in paper stays unchanged however
    // this method is reached.
    if (!cur || m_current < zr::newmap::kBuiltinPapers)
        return;
    // Read into a separate record first, so a failed check leaves the table row as it was.
    ZrPaperSize read;
    if (!ReadFields(read))
        return;
    *cur = read;
    m_table.Save();
    FillList();
}

void CDlgPaperEdit::OnAdd()
{
    // Saving now would write a table with just the new paper over a file that could not be read.
    if (m_unread)
        return;
    auto paper = std::make_unique<ZrPaperSize>();
    if (!ReadFields(*paper))
        return;
    // Templates refer to a paper by name, so a second paper with the same name could not be told
    // apart when it is looked up.
    if (m_table.FindPaper(paper->Media)) {
        zr::ZrMessageBox::Warning(
            Tr("The paper %1 already exists, please change the paper name!", "纸张%1已存在，请更改纸张名称！")
                .arg(paper->Media),
            TipCaption(), this);
        return;
    }
    // Copied because the record is handed to the table on the next line and the pointer is empty
    // from then on.
    const QString name = paper->Media;
    m_table.Append(std::move(paper));
    m_table.Save();
    FillList();
    zr::ZrMessageBox::Info(Tr("Paper %1 has been successfully added!", "纸张%1添加成功！").arg(name), TipCaption(), this);
}

void CDlgPaperEdit::OnDelete()
{
    ZrPaperSize* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    if (!cur || m_current < zr::newmap::kBuiltinPapers)
        return;
    // The question needs the name, so it is asked while the record still exists. After Remove()
    // the pointer must not be used.
    if (!zr::ZrMessageBox::AskYesNo(DeleteQuestion(cur->Media), TipCaption(), this))
        return;
    m_table.Remove(cur);
    m_table.Save();
    FillList();
}

// ---- template editor --------------------------------------------------------

CDlgTemplateEdit::CDlgTemplateEdit(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Edit Map Template", "编辑地图模板"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\EditMapTemplate.htm"));
    m_list = MakeReportList(this,
                            {Tr("Template Name", "模板名称"), Tr("Paper Size", "纸张大小"),
                             Tr("Paper Orientation", "纸张方向"),
                             Tr("Outer Margins (up, down, left, and right)", "外边距(上、下、左、右)"),
                             Tr("Inner Margins (up, down, left, and right)", "内边距(上、下、左、右)"),
                             Tr("Border Spacing", "边框间距"), Tr("Grid Expand Size", "网格扩展大小")},
                            {70, 70, 70, 80, 80, 70, 70});
    m_list->setMinimumHeight(160); // several templates in view
    m_name = new QLineEdit(this);
    m_paper = new QComboBox(this);
    m_newPaper = new QPushButton(Tr("New Paper", "新建纸张"), this);
    m_rotation = new QComboBox(this);
    auto* form = new QFormLayout;
    form->addRow(Tr("Template Name", "模板名称"), m_name);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(m_paper, 1);
    paperRow->addWidget(m_newPaper);
    form->addRow(Tr("Paper Size", "纸张大小"), paperRow);
    form->addRow(Tr("Paper Orientation", "纸张方向"), m_rotation);
    // The ten length fields share one array, so the label, the check and the conversion can all
    // run in a loop over the same index.
    for (int i = 0; i < 10; ++i) {
        m_lengths[i] = new QLineEdit(this);
        form->addRow(LengthLabel(i), m_lengths[i]);
    }
    m_modify = new QPushButton(Tr("Modify", "修改"), this);
    m_add = new QPushButton(Tr("Add", "添加"), this);
    m_delete = new QPushButton(Tr("Delete", "删除"), this);
    auto* ok = new QPushButton(Tr("OK", "确定"), this);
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
    // Closes without checking the fields. What was stored with Modify or Add is already in the
    // file, the rest is given up.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CDlgTemplateEdit::OnInitDialog()
{
    m_rotation->clear();
    // The entry index is the stored rotation: 0 for horizontal, 1 for vertical.
    m_rotation->addItems({HorizontalText(), VerticalText()});
    m_rotation->setCurrentIndex(0);
    // A file that gave no template stays as it is: nothing is added over it.
    m_unread = m_table.GetCount() == 0;
    if (m_unread)
        ReportUnreadTable(0, m_table.LastMessage(), PaperTemplateTable::FileName(), this);
    m_add->setEnabled(!m_unread);
    // The papers have to be listed before a template is shown, because ShowTemplate() looks for
    // the template's paper in this combo.
    FillPaperList();
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::FillPaperList()
{
    m_paper->clear();
    // A new table object for each call picks up what the paper editor has saved meanwhile.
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
                        t->Rotation != 0 ? VerticalText() : HorizontalText(),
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
    // Stays -1 when the template names a paper that is not in the list. The combo then shows
    // nothing, and ReadFields() refuses the template until a paper is chosen.
    int paper = -1;
    for (int i = 0; i < m_paper->count(); ++i) {
        if (m_paper->itemText(i).compare(t->paperName, Qt::CaseInsensitive) == 0) {
            paper = i;
            break;
        }
    }
    m_paper->setCurrentIndex(paper);
    m_rotation->setCurrentIndex(t->Rotation != 0 ? 1 : 0);
    // In the order of LengthLabel(). The factor 10 applies to all ten values, the spacing and grid
    // expansion included, so a stored 0.5 appears as "5".
    const double values[10] = {t->out_Top, t->out_Bottom, t->out_Left, t->out_Right, t->in_Top,
                               t->in_Bottom, t->in_Left, t->in_Right, t->frameSize, t->DataExtend};
    for (int i = 0; i < 10; ++i)
        m_lengths[i]->setText(G(values[i] * 10));
    // SetTemplate() only takes the data, DrawPreview() renders it into the image and repaint()
    // puts that on screen. Without the middle step the old image would stay, as its size still
    // fits.
    m_preview->SetTemplate(*t);
    m_preview->DrawPreview();
    m_preview->repaint();
    // Same rule as for papers: rows below kBuiltinTemplates can be looked at, and used as a
    // starting point for Add, but not changed or deleted.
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
    AddCheckEditBox(m_name, kTextNotEmpty, true, Tr("Template Name", "模板名称"));
    AddCheckComboBox(m_paper, kTextNotEmpty, true, Tr("Paper Size", "纸张大小"));
    AddCheckComboBox(m_rotation, kTextNotEmpty, true, Tr("Paper Orientation", "纸张方向"));
    for (int i = 0; i < 10; ++i)
        AddCheckEditBox(m_lengths[i], kReal, true, LengthLabel(i));
    // All fields are checked before the first one is stored, so a refused input leaves tmpl as it
    // was and no length becomes 0 through a failed conversion.
    if (!CheckControlSet())
        return false;
    tmpl.name = m_name->text().trimmed();
    tmpl.paperName = m_paper->currentText();
    tmpl.Rotation = m_rotation->currentIndex();
    double v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = m_lengths[i]->text().trimmed().toDouble() / 10.0;
    // The assignments follow the field order of LengthLabel(): top, bottom, left, right for the
    // outer and then the inner margins, then spacing and expansion.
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
    // The built-in rows are guarded here as well as by the button state set in ShowTemplate().
    if (!cur || m_current < zr::newmap::kBuiltinTemplates)
        return;
    ZrTemplate read;
    if (!ReadFields(read))
        return;
    read.name = cur->name; // a template keeps its name: maps refer to it
    *cur = read;
    m_table.Save();
    FillTemplateList();
    // Shows the stored record again. This updates the preview and puts the old name back if
    // another one was typed.
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::OnAdd()
{
    // As with papers, an unread file must not be replaced by a table holding one new entry.
    if (m_unread)
        return;
    auto tmpl = std::make_unique<ZrTemplate>();
    if (!ReadFields(*tmpl))
        return;
    // Names have to be unique, as the name is what identifies a template. The whole record is
    // dropped on a clash, while the fields keep the input for another try.
    if (m_table.FindTemplate(tmpl->name)) {
        zr::ZrMessageBox::Warning(
            Tr("The template %1 already exists, please rename the template!", "模板%1已存在，请重新命名模板！")
                .arg(tmpl->name),
            TipCaption(), this);
        return;
    }
    m_table.Append(std::move(tmpl));
    m_table.Save();
    // The new template sits at the end, so the last index selects it and its buttons become
    // usable. The paper editor, by contrast, stays on its former row after an addition.
    m_current = m_table.GetCount() - 1;
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::OnDelete()
{
    ZrTemplate* cur = m_current >= 0 ? m_table.GetAt(m_current) : nullptr;
    if (!cur || m_current < zr::newmap::kBuiltinTemplates)
        return;
    if (!zr::ZrMessageBox::AskYesNo(DeleteQuestion(cur->name), TipCaption(), this))
        return;
    m_table.Remove(cur);
    m_table.Save();
    // Moves to the last remaining template, so the index is not left past the end. An empty table
    // gives -1, which SelectRow() and ShowTemplate() both ignore.
    m_current = m_table.GetCount() - 1;
    FillTemplateList();
    ShowTemplate(m_current);
}

void CDlgTemplateEdit::OnNewPaper()
{
    const int index = m_paper->currentIndex();
    // Without a chosen paper there is no row to start on, and while m_paperEditor is set no second
    // editor is opened over the same file.
    if (index < 0 || m_paperEditor)
        return;
    auto* dlg = new CDlgPaperEdit(this);
    m_paperEditor = dlg;
    // The index and the initial fill come before opening. The combo lists the papers in table
    // order, so its index names the same row in the editor.
    dlg->SetCurrentIndex(index);
    dlg->OnInitDialog();
    zr::ZrOpenDialog::Open(*dlg, [this, dlg, index](int) {
        // Every change was saved as it was made: the file is read again now.
        dlg->deleteLater();
        FillPaperList();
        // FillPaperList() has just gone back to the first entry. The former position is taken
        // again unless the list has become too short for it.
        if (index < m_paper->count())
            m_paper->setCurrentIndex(index);
    });
}

// ---- chooser ----------------------------------------------------------------

CDlgTemplateManager::CDlgTemplateManager(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Drawing Management of Map Template", "地图模板管理"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\MapTemplateManagement.htm"));
    m_combo = new QComboBox(this);
    m_combo->setMinimumContentsLength(16);
    auto* edit = new QPushButton(Tr("Edit", "编辑"), this);
    auto* ok = new QPushButton(Tr("OK", "确定"), this);
    ok->setDefault(true);
    // Otherwise Edit would act as the default button while it has the focus, and Enter would open
    // the editor where OK is expected.
    edit->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Template Name", "模板名称"), this));
    row->addWidget(m_combo, 1);
    row->addWidget(edit);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(ok, 0, Qt::AlignRight);
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // This dialog has something to check, so it closes only when OnOK() has accepted the
        // choice, unlike the OK buttons of the two editors.
        if (OnOK())
            accept();
    });
}

void CDlgTemplateManager::FillCombo()
{
    QStringList names;
    m_table.GetTemplateNames(names);
    m_combo->clear();
    // The names must come in table order, because the combo index is used directly as the row for
    // GetAt() and for the template editor.
    m_combo->addItems(names);
}

void CDlgTemplateManager::OnInitDialog()
{
    // The table itself told of a missing or empty file as it read it.
    if (m_table.GetCount() == 0 && m_table.LastMessage().isEmpty())
        ReportUnreadTable(0, QString(), PaperTemplateTable::FileName(), this);
    FillCombo();
    // An index outside the list selects nothing, where the combo would otherwise stay on its first
    // entry. The user then has to choose before OK passes.
    m_combo->setCurrentIndex(m_current >= 0 && m_current < m_combo->count() ? m_current : -1);
}

void CDlgTemplateManager::OnEdit()
{
    const int index = m_combo->currentIndex();
    // Editing needs a chosen template, and while m_editor is set another click on Edit does
    // nothing.
    if (index < 0 || m_editor)
        return;
    auto* dlg = new CDlgTemplateEdit(this);
    m_editor = dlg;
    dlg->SetCurrentIndex(index);
    dlg->OnInitDialog();
    zr::ZrOpenDialog::Open(*dlg, [this, dlg, index](int) {
        // Every change was saved as it was made: the file is read again now.
        dlg->deleteLater();
        // The position is the one from before the edit, taken by value, since the combo is
        // refilled in between.
        AfterEdit(index);
    });
}

void CDlgTemplateManager::AfterEdit(int index)
{
    // A file damaged meanwhile keeps what was read before; the table told of
    // a missing or empty file itself.
    if (!m_table.Reload() && m_table.LastMessage().isEmpty())
        ReportUnreadTable(0, QString(), PaperTemplateTable::FileName(), this);
    FillCombo();
    // Templates may have been deleted in the editor. With three left, index 2 is still good, while
    // 3 clears the choice.
    m_combo->setCurrentIndex(index < m_combo->count() ? index : -1);
}

bool CDlgTemplateManager::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_combo, kTextNotEmpty, true, Tr("Template Name", "模板名称"));
    if (!CheckControlSet())
        return false;
    const int index = m_combo->currentIndex();
    // Beyond the text check, the row must exist in the table, so the index given to the caller
    // names a real template.
    if (index < 0 || !m_table.GetAt(index)) {
        zr::ZrMessageBox::Warning(Tr("There is no this template!", "该模板不存在！"), TipCaption(), this);
        return false;
    }
    // Set on success only. After a cancel, CurrentIndex() still gives the index the dialog was
    // opened with.
    m_current = index;
    return true;
}

namespace zr::newmap {

void OpenTemplateManager(QWidget* parent, int currentIndex, std::function<void(int result, int index)> done)
{
    // Made on the heap because the result comes through a callback; the callback also arranges the
    // deletion.
    auto* dlg = new CDlgTemplateManager(parent);
    dlg->SetCurrentIndex(currentIndex);
    dlg->OnInitDialog();
    zr::ZrOpenDialog::Open(*dlg, [dlg, done = std::move(done)](int result) {
        // The index is read before the dialog is given up. The callback runs for a cancel as well,
        // so the receiver has to look at the result before using the index; an empty callback is
        // allowed.
        const int index = dlg->CurrentIndex();
        dlg->deleteLater();
        if (done)
            done(result, index);
    });
}

} // namespace zr::newmap
