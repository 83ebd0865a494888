/*
 * Splits the entries of a hidden source menu bar over as many QMenuBar rows as the current width
 * needs. Split decides the grouping from measured entry widths, Relayout brings the row bars in
 * line with it, and heightForWidth uses the same split so that the parent layout reserves the
 * matching height. The rows hold the source's own QAction objects, not copies. Changes to the
 * source arrive through the event filter and are gathered into one deferred Relayout, while a
 * change of width lays out at once.
 */
#include "app/ZrMenuRows.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ZrMenuRows::ZrMenuRows(QMenuBar* source, QWidget* parent)
    : QWidget(parent), m_source(source), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("MenuRows"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_source->setParent(this);
    m_source->hide();
    m_source->installEventFilter(this);
    Relayout();
}

int ZrMenuRows::RowCount() const
{
    // isHidden tells whether a row was explicitly hidden, so the count is right even while the
    // window itself is not on screen.
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](QMenuBar* r) { return !r->isHidden(); }));
}

QMenuBar* ZrMenuRows::Row(int index) const
{
    // Bars kept from a narrower layout count here too, so an index past RowCount can give a
    // hidden, empty row.
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)] : nullptr;
}

int ZrMenuRows::EntryWidth(QAction* action) const
{
    // Measured the way a menu bar measures its items.
    const QMenuBar* bar = m_rows.empty() ? m_source : m_rows.front();
    QStyleOptionMenuItem opt;
    opt.initFrom(bar);
    opt.menuItemType = QStyleOptionMenuItem::Normal;
    opt.text = action->text();
    const QSize text = bar->fontMetrics().size(Qt::TextShowMnemonic, action->text());
    const QSize item = bar->style()->sizeFromContents(QStyle::CT_MenuBarItem, &opt, text, bar);
    return item.width() + bar->style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar) + 2;
}

std::vector<std::vector<QAction*>> ZrMenuRows::Split(int width) const
{
    const QMenuBar* bar = m_rows.empty() ? m_source : m_rows.front();
    const QStyle* style = bar->style();
    const int frame = 2 * (style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar)
                           + style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar))
                      + 8;
    const int room = std::max(1, width - frame);
    std::vector<std::vector<QAction*>> rows(1);
    int used = 0;
    for (QAction* action : m_source->actions()) {
        if (!action->isVisible())
            continue;
        const int w = EntryWidth(action);
        // Rows fill greedily in menu order: with room 200 and widths 90, 80 and 60 the third would
        // reach 230 and starts a new row. The test of used lets an entry wider than the room stand
        // alone instead of leaving an empty row before it.
        if (used > 0 && used + w > room) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(action);
        used += w;
    }
    return rows;
}

int ZrMenuRows::RowHeight() const
{
    const QMenuBar* bar = m_rows.empty() ? m_source : m_rows.front();
    return bar->sizeHint().height();
}

int ZrMenuRows::heightForWidth(int width) const
{
    return int(Split(width).size()) * RowHeight();
}

QSize ZrMenuRows::sizeHint() const
{
    return {width(), heightForWidth(std::max(width(), 1))};
}

QSize ZrMenuRows::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(width(), 1))};
}

void ZrMenuRows::Relayout()
{
    // Clearing the flag first makes a queued callback skip its work when a resize has already laid
    // out.
    m_pending = false;
    const auto rows = Split(std::max(width(), 1));
    while (m_rows.size() < rows.size()) {
        auto* row = new QMenuBar(this);
        row->setObjectName(QStringLiteral("MenuRow%1").arg(m_rows.size()));
        // A native bar would leave the layout for the platform's own menu bar.
        row->setNativeMenuBar(false);
        m_layout->addWidget(row);
        m_rows.push_back(row);
    }
    // Bars past the split get an empty list and are hidden, not deleted, ready for a narrower
    // width.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        QMenuBar* row = m_rows[i];
        const std::vector<QAction*> wanted = i < rows.size() ? rows[i] : std::vector<QAction*>{};
        const QList<QAction*> have = row->actions();
        if (!std::equal(have.begin(), have.end(), wanted.begin(), wanted.end())) {
            for (QAction* a : have)
                row->removeAction(a);
            for (QAction* a : wanted)
                row->addAction(a);
        }
        // The first row stays even when the bar is empty, so the frame keeps
        // its menu line.
        row->setVisible(i == 0 || !wanted.empty());
    }
    updateGeometry();
}

void ZrMenuRows::ScheduleRelayout()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            Relayout();
    });
}

bool ZrMenuRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_source) {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::ActionChanged:
            ScheduleRelayout();
            break;
        case QEvent::Show:
            // The source only holds the menus; the rows show them.
            QTimer::singleShot(0, m_source, &QWidget::hide);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ZrMenuRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Relayout can change the height this widget asks for; the height-only resize that follows
    // must not lay out again.
    if (event->size().width() != event->oldSize().width())
        Relayout();
}
