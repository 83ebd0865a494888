/*
 * Lets the user pick an X and a Y column and shows the track length of the selected lines with its
 * unit. Both constructors end in build(), which creates the widgets, fills the column lists and
 * preselects the database's coordinate columns. A click on "Compute" runs OnCompute(), which
 * checks the choices and hands the column names to DatabaseProcessor::TotalDistance. The processor
 * tells through a flag whether the sum is in metres or degrees, and the labels are set from its
 * answer.
 */
#include "database/tools/statistics/CDlgTotalDistance.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

// The view serves as parent when none is given. A null view leaves m_db null: build() then skips
// the preselection and OnCompute() returns false at once.
CDlgTotalDistance::CDlgTotalDistance(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgTotalDistance::CDlgTotalDistance(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    build();
}

void CDlgTotalDistance::build()
{
    setWindowTitle(Lang("Calculation of Total Distance of Line", "测线总距离计算"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\CalculationOfTotalDistanceOfLine.htm"));
    auto* grid = new QGridLayout;
    m_x = new QComboBox(this);
    m_y = new QComboBox(this);
    m_x->setMinimumContentsLength(18);
    m_y->setMinimumContentsLength(18);
    m_x->setToolTip(Lang("The column of X (or longitude)", "X（或经度）坐标列"));
    m_y->setToolTip(Lang("The column of Y (or latitude)", "Y（或纬度）坐标列"));
    SetControlId(m_x, 1331);
    SetControlId(m_y, 1333);
    m_total = new QLabel(Lang("Unknown", "未知"), this);
    m_unit = new QLabel(Lang("Unknown", "未知"), this);
    m_total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_total->setMinimumWidth(160);
    SetControlId(m_total, 1337);
    SetControlId(m_unit, 1341);
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* w) {
        auto* label = new QLabel(text, this);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(w, row, 1);
        ++row;
    };
    addRow(Lang("X Column", "X 坐标列"), m_x);
    addRow(Lang("Y Column", "Y 坐标列"), m_y);
    addRow(Lang("Total Distance", "总距离"), m_total);
    addRow(Lang("Unit", "单位"), m_unit);
    QDialogButtonBox* buttons = zrtool::MakeToolButtons(this, Lang("Close", "关闭"),
                                                        QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                                        Lang("Close", "关闭"));
    // "Compute" stands apart from the closing buttons, on the left.
    auto* compute = new QPushButton(Lang("Compute", "计算"), this);
    compute->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    compute->setToolTip(Lang("Sum the track length of the selected lines", "计算选中测线的总长度"));
    SetControlId(compute, 32776);
    connect(compute, &QPushButton::clicked, this, [this] { OnCompute(); });
    auto* row2 = new QHBoxLayout;
    row2->addWidget(compute);
    row2->addStretch(1);
    row2->addWidget(buttons);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(row2);

    zrtool::FillColumnCombo(m_x, m_db);
    zrtool::FillColumnCombo(m_y, m_db);
    if (m_db) {
        // Column indices serve as list positions here, so the lists must hold the columns in index
        // order from 0. An index past the end, or -1, leaves nothing selected, and OnCompute()
        // then asks for a column.
        m_x->setCurrentIndex(m_db->GetXIndex() < m_x->count() ? m_db->GetXIndex() : -1);
        m_y->setCurrentIndex(m_db->GetYIndex() < m_y->count() ? m_db->GetYIndex() : -1);
        // Until the first computation the label shows the unit of the current line's X column;
        // OnCompute() replaces it with "m" or "Degree".
        ZrLine* line = m_db->GetCurLine();
        ZrChannel* ch = line && m_db->GetXIndex() != -1 ? line->GetChannel(m_db->GetXIndex()) : nullptr;
        if (ch)
            m_unit->setText(ch->GetChannelUnit());
    }
}

bool CDlgTotalDistance::OnCompute()
{
    if (!m_db)
        return false;
    const QString x = m_x->currentText();
    const QString y = m_y->currentText();
    if (x.isEmpty() || y.isEmpty()) {
        zrtool::ToolMessage(Lang("Please select a column!", "请选择数据列！"), this);
        return false;
    }
    if (x == y) {
        zrtool::ToolMessage(
            Lang("X coordinate and Y coordinate cannot be the same column!", "X 坐标和 Y 坐标不能是同一列！"), this);
        return false;
    }
    // TotalDistance writes this flag only after asking about a projection, so it has to start as
    // 1: sums that needed no question are shown in "m". An early return for a missing line or
    // column leaves it alone too, and the labels then read 0.000000 and "m".
    int projected = 1;
    DatabaseProcessor processor(m_db);
    const double total = processor.TotalDistance(x, y, projected);
    m_total->setText(QString::asprintf("%f", total));
    m_unit->setText(projected == 1 ? QStringLiteral("m") : QStringLiteral("Degree"));
    return true;
}
