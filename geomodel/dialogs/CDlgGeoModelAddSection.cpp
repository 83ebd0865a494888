/*
 * Creates a vertical section from a name and a trace held as text in a two-column table. Rows come
 * from the caller's plan points, from AddPointRow or from typing, and are not parsed until
 * ReadTrace turns them into points for TryAccept. DrawOnPlan leaves by another exit that adds
 * nothing to the model and tells the caller by its result code.
 */
#include "geomodel/dialogs/CDlgGeoModelAddSection.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace zr::geomodel {

CDlgGeoModelAddSection::CDlgGeoModelAddSection(strata::ZrGeoModelBase& model, const std::vector<QPointF>& planPoints,
                                               const QRect& tabRect, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model), m_tabRect(tabRect)
{
    setWindowTitle(GmText("Create Section", "创建剖面"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    auto* nameLabel = new QLabel(GmText("Name:", "名称:"), this);
    nameLabel->setBuddy(m_name);
    form->addRow(nameLabel, m_name);
    // The number rises until a free name turns up: if "Section 1" exists, "Section 2" is proposed.
    int n = 1;
    QString name;
    do
        name = GmText("Section %1", "剖面%1").arg(n++);
    while (LayerNameTaken(model, name));
    m_name->setText(name);

    outer->addWidget(new QLabel(GmText("Trace points (plan x, y):", "剖面线拐点（平面x, y）:"), this));
    m_points = new QTableWidget(0, 2, this);
    m_points->setObjectName(QStringLiteral("points"));
    m_points->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    m_points->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_points);
    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto* add = new QPushButton(GmText("Add point", "添加点"), this);
    auto* remove = new QPushButton(GmText("Remove point", "删除点"), this);
    auto* draw = new QPushButton(GmText("Draw on plan", "在平面上绘制"), this);
    draw->setObjectName(QStringLiteral("drawOnPlan"));
    draw->setToolTip(GmText("Close this dialog and draw the trace on the plan", "关闭对话框，在平面上绘制剖面线"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(draw);
    connect(add, &QPushButton::clicked, this, &CDlgGeoModelAddSection::AddPointRow);
    connect(remove, &QPushButton::clicked, this, &CDlgGeoModelAddSection::RemovePointRow);
    connect(draw, &QPushButton::clicked, this, &CDlgGeoModelAddSection::DrawOnPlan);

    // Two blank rows are offered because a trace needs at least two points.
    if (planPoints.empty()) {
        AddPointRow();
        AddPointRow();
    } else {
        SetPoints(planPoints);
    }
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Add the section", "添加剖面"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelAddSection::~CDlgGeoModelAddSection() = default;

// Replaces the whole table: setRowCount cuts surplus rows and the loop overwrites the cells of the
// rest. The table owns the items it is given.
void CDlgGeoModelAddSection::SetPoints(const std::vector<QPointF>& points)
{
    m_points->setRowCount(int(points.size()));
    for (int i = 0; i < int(points.size()); ++i) {
        m_points->setItem(i, 0, new QTableWidgetItem(GmNumber(points[size_t(i)].x())));
        m_points->setItem(i, 1, new QTableWidgetItem(GmNumber(points[size_t(i)].y())));
    }
}

void CDlgGeoModelAddSection::AddPointRow()
{
    const int row = m_points->rowCount();
    m_points->insertRow(row);
    m_points->setItem(row, 0, new QTableWidgetItem);
    m_points->setItem(row, 1, new QTableWidgetItem);
}

void CDlgGeoModelAddSection::RemovePointRow()
{
    // Without a current cell currentRow is -1 and the last row is taken. In an empty table that
    // also gives -1, which the test below turns into no action.
    const int row = m_points->currentRow() >= 0 ? m_points->currentRow() : m_points->rowCount() - 1;
    if (row >= 0)
        m_points->removeRow(row);
}

// Walks the rows in order and stops at the first bad one. The number in the message is the table
// row, blank rows included, so it matches what the user sees.
std::optional<std::vector<QPointF>> CDlgGeoModelAddSection::ReadTrace()
{
    std::vector<QPointF> trace;
    for (int row = 0; row < m_points->rowCount(); ++row) {
        // item returns null for a cell that was never given an item, so such a cell is read as
        // empty text.
        const QString xs = m_points->item(row, 0) ? m_points->item(row, 0)->text().trimmed() : QString();
        const QString ys = m_points->item(row, 1) ? m_points->item(row, 1)->text().trimmed() : QString();
        // A row with one cell filled is not skipped; it goes on to the number test below.
        if (xs.isEmpty() && ys.isEmpty())
            continue; // a blank row is no point
        const std::optional<double> x = GmParseNumber(xs);
        const std::optional<double> y = GmParseNumber(ys);
        if (!x || !y) {
            ZrMessageBox::Warning(GmText("Point %1 of the trace is not a pair of numbers.", "剖面线第%1点不是两个数字。")
                                      .arg(row + 1),
                                  windowTitle(), this);
            // Moves to the cell at fault: Y when X was read, otherwise X, also when both are bad.
            m_points->setCurrentCell(row, x ? 1 : 0);
            m_points->setFocus();
            return std::nullopt;
        }
        const QPointF p(*x, *y);
        // Drops segments of no length. The rows (0,0), (0,0), (100,0) give two points, while
        // (0,0), (100,0), (0,0) keeps all three, because just the previous point is compared.
        if (trace.empty() || trace.back() != p)
            trace.push_back(p);
    }
    // Tested after repeats are dropped, so two rows holding the same point are refused.
    if (trace.size() < 2) {
        ZrMessageBox::Warning(GmText("A section needs at least two distinct points.", "剖面至少需要两个不同的点。"),
                              windowTitle(), this);
        m_points->setFocus();
        return std::nullopt;
    }
    return trace;
}

bool CDlgGeoModelAddSection::TryAccept()
{
    ClearCheckSet();
    AddCheckEditBox(m_name, kTextNotEmpty, true, GmText("Name", "名称"));
    if (!CheckControlSet())
        return false;
    const QString name = m_name->text().trimmed();
    if (RefuseTakenLayerName(m_model, m_name, this))
        return false;
    const std::optional<std::vector<QPointF>> trace = ReadTrace();
    if (!trace)
        return false;
    strata::C2DGMLayer* layer = m_model.AddSection(name, *trace);
    if (!layer)
        return false;
    // The new layer is fitted and made active before the tree is refreshed, so the refresh already
    // finds it in its final state.
    layer->FitToClient(m_tabRect);
    m_model.Set2DSectionActive(layer->id);
    m_model.RefreshTreeCtrl();
    accept();
    return true;
}

void CDlgGeoModelAddSection::DrawOnPlan()
{
    // The value differs from QDialog's Rejected (0) and Accepted (1), so the caller can tell this
    // exit apart. Name and table are not checked.
    done(kDrawSectionOnPlan);
}

} // namespace zr::geomodel
