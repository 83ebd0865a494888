/*
 * Collects the positions at which a line is to be cut from clicks on its profile. The chart keeps
 * them as 0-based point indices, sorted and without duplicates; a click adds one, Delete removes
 * one, and each change repaints and emits CutsChanged, on which the dialog recounts the pieces.
 * The cuts belong to the line, not to the column shown, so another profile can be loaded without
 * losing them.
 */
#include "processing/dialogs/lineedit/CDlgInteractiveSplit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace zr::proc {

CSplitProfileChart::CSplitProfileChart(QWidget* parent) : CMarkingChart(parent)
{
    // Qt sends key events to the focused widget; a click gives the chart the focus, so the Delete
    // that follows reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

bool CSplitProfileChart::AddCutAt(double x)
{
    // Kept before the checks, so a click on an existing cut adds nothing but still aims the next
    // Delete at it.
    m_lastX = x;
    const auto points = static_cast<long long>(Records().size());
    if (points < 2 || !std::isfinite(x))
        return false;
    // The abscissa is the 1-based point number.
    const long long nearest = std::clamp(std::llround(x) - 1, 0LL, points - 1);
    // A cut before index 0 would leave an empty first piece. A click at 0.6 rounds to point 1,
    // index 0, and is refused; one at 6.3 gives index 5, so indices 0 to 4 form the first piece.
    if (nearest == 0)
        return false;
    const int cut = static_cast<int>(nearest);
    // Inserting at the lower bound keeps the list ascending, and the same search shows a
    // duplicate.
    const auto at = std::lower_bound(m_cuts.begin(), m_cuts.end(), cut);
    if (at != m_cuts.end() && *at == cut)
        return false;
    m_cuts.insert(at, cut);
    update();
    emit CutsChanged();
    return true;
}

bool CSplitProfileChart::RemoveCutNear(double x)
{
    if (m_cuts.empty())
        return false;
    // Abscissa to index, unrounded: with cuts 5 and 9, x = 7.6 gives 6.6 and removes 5. On a tie
    // the earlier cut goes, as only a strictly nearer one replaces it.
    const double point = x - 1;
    auto best = m_cuts.begin();
    for (auto it = m_cuts.begin(); it != m_cuts.end(); ++it)
        if (std::abs(*it - point) < std::abs(*best - point))
            best = it;
    m_cuts.erase(best);
    update();
    emit CutsChanged();
    return true;
}

void CSplitProfileChart::ClearCuts()
{
    m_cuts.clear();
    update();
    emit CutsChanged();
}

void CSplitProfileChart::DrawOverlay(QPainter& painter)
{
    CMarkingChart::DrawOverlay(painter);
    QPen pen(QColor(0, 90, 220));
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    // Cut 5 separates point numbers 5 and 6, hence 5.5; only the pixel's x is used, and the line
    // runs the full height.
    for (int cut : m_cuts) {
        // Between the last point of a piece and the first of the next.
        const QPoint p = DataToPixel(cut + 0.5, ViewMinY());
        painter.drawLine(p.x(), 0, p.x(), height());
    }
}

void CSplitProfileChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToolMode() == kModeSelect) {
        double x = 0, y = 0;
        PixelToData(event->position(), x, y);
        AddCutAt(x);
        return;
    }
    CMarkingChart::mousePressEvent(event);
}

void CSplitProfileChart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveCutNear(m_lastX);
        return;
    }
    CMarkingChart::keyPressEvent(event);
}

CDlgInteractiveSplit::CDlgInteractiveSplit(ZrDataBase* db, int line, int profile, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_line(line)
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(Lang("Profile Column", "剖面列"), this);
    m_profile = new QComboBox(this);
    m_profile->setToolTip(Lang("The column whose profile is shown", "显示其剖面的列"));
    m_profile->setMinimumContentsLength(16);
    label->setBuddy(m_profile);
    top->addWidget(label);
    top->addWidget(m_profile, 1);
    m_count = new QLabel(this);
    top->addWidget(m_count);
    box->addLayout(top);
    auto* hint = new QLabel(Lang("Click the profile where the line is to be cut; Delete removes the nearest cut.",
                                 "在剖面上单击要分割测线的位置；按 Delete 删除最近的分割位置。"),
                            this);
    hint->setWordWrap(true);
    box->addWidget(hint);
    m_chart = new CSplitProfileChart(this);
    m_chart->setMinimumSize(360, 200);
    box->addWidget(m_chart, 1);
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Cut the line at the positions placed", "在所放位置分割测线")));

    if (db)
        for (int k = 0; k < db->GetChannelCount(); ++k) {
            ChannelHead head;
            if (db->GetChannelHead(k, head) && head.dataStyle == ZR_STYLE_NUMERIC)
                m_profile->addItem(db->GetChannelName(k), k);
        }
    const int at = m_profile->findData(profile);
    // Set before the signal is connected, so the profile is loaded once, by the explicit call
    // below.
    m_profile->setCurrentIndex(at >= 0 ? at : (m_profile->count() > 0 ? 0 : -1));
    connect(m_profile, &QComboBox::currentIndexChanged, this, [this] { LoadProfile(); });
    connect(m_chart, &CSplitProfileChart::CutsChanged, this, [this] { showCount(); });
    resize(640, 400);
    LoadProfile();
    showCount();
}

void CDlgInteractiveSplit::LoadProfile()
{
    ZrLine* line = m_db ? m_db->GetLine(m_line) : nullptr;
    if (!line || m_profile->currentIndex() < 0)
        return;
    const std::vector<int> keep(static_cast<std::size_t>(std::max(line->GetPointCount(), 1)), 1);
    m_chart->LoadProfileWithMarks(m_db, m_line, 0, m_profile->currentData().toInt(), keep);
}

void CDlgInteractiveSplit::showCount()
{
    m_count->setText(Lang("Pieces: %1", "分段数：%1").arg(m_chart->Cuts().size() + 1));
}

} // namespace zr::proc
