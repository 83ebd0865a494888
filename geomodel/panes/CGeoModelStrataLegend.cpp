/*
 * Draws the strata column, grouped by series, into an off-screen image under a header that works
 * as a link to the series command. SetModel leads through Render to DrawImage, which renews the
 * image, the groups, the link's rectangle and the extent together; paintEvent copies the image and
 * redraws it first only when it is out of date. Mouse handling tests against the rectangle stored
 * by the last drawing. The model is not watched, so whoever changes the column must call SetModel
 * or Render again.
 */
#include "geomodel/panes/CGeoModelStrataLegend.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QRectF>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/text/ZrLanguage.h"

namespace zr::geomodel {

namespace {

QString GeoLegendText(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// A COLORREF keeps red in its low byte.
QColor GeoLegendColour(std::uint32_t colourRef)
{
    // Example: 0x00CC6600 gives red 0x00, green 0x66 and blue 0xCC, that is (0, 102, 204). The top
    // byte is ignored.
    return QColor(int(colourRef & 0xFF), int((colourRef >> 8) & 0xFF), int((colourRef >> 16) & 0xFF));
}

constexpr int kGeoLegendMargin = 5;

} // namespace

// Joins only neighbouring strata, so the result keeps the column's order and a series that returns
// later gets a second group. Series A, a, B, A give three groups: first 0 with count 2, first 2
// with count 1, first 3 with count 1.
std::vector<GeoLegendGroup> GroupLegendStrata(const std::vector<strata::StrataParam>& strata)
{
    std::vector<GeoLegendGroup> groups;
    for (int i = 0; i < int(strata.size()); ++i) {
        const strata::StrataParam& s = strata[size_t(i)];
        // The empty test comes first, so index i - 1 is never read for i = 0.
        if (groups.empty() || QString::compare(strata[size_t(i) - 1].series, s.series, Qt::CaseInsensitive) != 0) {
            GeoLegendGroup g;
            g.series = s.series;
            g.first = i;
            // The first stratum speaks for the group: the type of the later ones is not looked at.
            g.type = LegendTypeText(s);
            groups.push_back(g);
        }
        ++groups.back().count;
    }
    return groups;
}

// The same flag reads differently by kind: onlap or erode for a stratum, finite or infinite for a
// fault. Another kind gives an empty text, for which DrawImage leaves the row blank.
QString LegendTypeText(const strata::StrataParam& first)
{
    if (first.kind == strata::kStrataKindStratum)
        return first.flag ? QStringLiteral("(Onlap)") : QStringLiteral("(Erode)");
    if (first.kind == strata::kStrataKindFault)
        return first.flag ? QStringLiteral("(Finite Fault)") : QStringLiteral("(Infinite Fault)");
    return QString();
}

CGeoModelStrataLegend::CGeoModelStrataLegend(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is down, and the hand cursor would
    // not show on hovering over the link.
    setMouseTracking(true);
    // Qt then does not clear the background before a paint; this holds because paintEvent covers
    // the whole widget with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(0, 0);
}

CGeoModelStrataLegend::~CGeoModelStrataLegend() = default;

QFont CGeoModelStrataLegend::TextFont()
{
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.0);
    font.setUnderline(false);
    return font;
}

QFont CGeoModelStrataLegend::HeaderFont()
{
    QFont font = TextFont();
    font.setUnderline(true);
    return font;
}

// Redraws even for the same pointer; the pane relies on that to show a changed column.
void CGeoModelStrataLegend::SetModel(strata::ZrGeoModelBase* model)
{
    m_model = model;
    Render();
}

// y is the vertical middle of the text, and x its left edge, middle or right edge by align. A text
// 40 wide and 12 high, right-aligned at (100, 50), covers x 60 to 100 and y 44 to 56. The font
// stays set on the painter afterwards.
void CGeoModelStrataLegend::DrawTextAt(QPainter& painter, const QFont& font, double x, double y,
                                       const QString& text, Qt::Alignment align, double angle)
{
    painter.setFont(font);
    // Measured for the painter's device, so the box has the size the text takes at that
    // resolution.
    const QFontMetricsF fm(font, painter.device());
    const double w = fm.horizontalAdvance(text);
    const double h = fm.height();
    double left = 0.0;
    if (align & Qt::AlignHCenter)
        left = -w * 0.5;
    else if (align & Qt::AlignRight)
        left = -w;
    const QRectF box(left, -h * 0.5, w, h);
    const int flags = int(Qt::AlignVCenter | Qt::TextSingleLine) |
                      int(align & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignRight));
    if (angle == 0.0) {
        painter.drawText(box.translated(x, y), flags, text);
        return;
    }
    painter.save();
    // The box is laid out around the origin, so moving the origin to the anchor first makes the
    // text turn about the anchor.
    painter.translate(x, y);
    painter.rotate(angle);
    painter.drawText(box, flags, text);
    painter.restore();
}

void CGeoModelStrataLegend::Render()
{
    DrawImage();
    update();
}

void CGeoModelStrataLegend::DrawImage()
{
    // At least 1 x 1, because a widget of no size would give a null image, which cannot be painted
    // on.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_buffer.size() != size)
        m_buffer = QImage(size, QImage::Format_RGB32);
    // Points measure as on the screen the legend is shown on (an image
    // alone would count 72 to the inch).
    m_buffer.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    // 96 dots to the inch become qRound(96 / 0.0254) = 3780 to the metre. Both values must be set
    // before fonts are measured on the buffer, or the widths would not match the drawn text.
    m_buffer.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    m_buffer.fill(QColor(255, 255, 255));
    if (!m_model) {
        // White: the finished picture for this size, drawn again only after
        // a resize. The extent stays as the last model left it, so the pane
        // keeps its row height.
        m_rendered = false;
        m_imageDone = true;
        // m_editLink keeps the last model's rectangle, which is why the mouse code tests m_model
        // before it.
        m_groups.clear();
        return;
    }
    std::vector<strata::StrataParam> strata;
    m_model->GetStrataParam(strata);
    const bool bottom = m_model->GetStrataIsBottom();
    m_groups = GroupLegendStrata(strata);

    QPainter painter(&m_buffer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QFont headerFont = HeaderFont();
    const QFont textFont = TextFont();

    const QString header = bottom ? QStringLiteral("Series(Bottom): Edit") : QStringLiteral("Series(Top): Edit");
    const QFontMetricsF headerMetrics(headerFont, &m_buffer);
    const double w = headerMetrics.horizontalAdvance(header);
    const double h = headerMetrics.height();
    painter.setPen(QColor(0, 102, 204));
    DrawTextAt(painter, headerFont, kGeoLegendMargin, h, header, Qt::AlignLeft);
    // The header is centred on y = h, so its text spans 0.5h to 1.5h. The link reaches from there
    // down to 2h, where the first row starts: with h = 16, from 8 to 32.
    const int linkTop = int(h - h * 0.5);
    const int linkRight = int(w + kGeoLegendMargin);
    const int linkBottom = int(2 * h);
    m_editLink = QRect(kGeoLegendMargin, linkTop, std::max(0, linkRight - kGeoLegendMargin),
                       std::max(0, linkBottom - linkTop));

    const QFontMetricsF fm(textFont, &m_buffer);
    double seriesWidth = 0.0;  // S
    double stratumWidth = 0.0; // T
    double pairWidth = 0.0;    // U
    for (const strata::StrataParam& s : strata) {
        const double sw = fm.horizontalAdvance(s.series);
        const double tw = fm.horizontalAdvance(s.name);
        seriesWidth = std::max(seriesWidth, sw);
        stratumWidth = std::max(stratumWidth, tw);
        // The widest single pair, not the sum of both maxima: series 50 and 20 wide with names 10
        // and 60 give S = 50, T = 60 and U = 80. Only the extent uses U.
        pairWidth = std::max(pairWidth, sw + tw);
    }
    // The widest series name spans 5 to S + 5, which leaves 5 before the swatches.
    const double x0 = seriesWidth + 10.0;
    const QPen outline(QColor(20, 20, 20), 1.0);
    double y = 2 * h;
    for (const GeoLegendGroup& g : m_groups) {
        painter.setPen(Qt::black);
        // Centred over the strata rows alone, without the type's row: for three strata, 1.5 rows
        // below the group's top.
        DrawTextAt(painter, textFont, seriesWidth * 0.5 + kGeoLegendMargin, y + g.count * kRowHeight * 0.5, g.series,
                   Qt::AlignHCenter);
        for (int i = 0; i < g.count; ++i) {
            const strata::StrataParam& s = strata[size_t(g.first + i)];
            const QRectF swatch(x0, y, kSwatchWidth, kRowHeight);
            painter.fillRect(swatch, GeoLegendColour(s.colour));
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(swatch);
            painter.setPen(Qt::black);
            DrawTextAt(painter, textFont, x0 + kGeoLegendMargin + kSwatchWidth + stratumWidth * 0.5,
                       y + kRowHeight * 0.5, s.name, Qt::AlignHCenter);
            y += kRowHeight;
        }
        if (!g.type.isEmpty()) {
            painter.setPen(Qt::black);
            // Right-aligned at x0, so the type ends at the swatches' left edge and runs back under
            // the series name.
            DrawTextAt(painter, textFont, x0, y + kRowHeight * 0.5, g.type, Qt::AlignRight);
        }
        y += kRowHeight; // the type's row, drawn or not
    }
    // Closed before rendered() goes out, so a slot finds no painter active on the image.
    painter.end();
    // y has grown by count + 1 rows for each group: groups of 3 and 2 strata give a height of 2h
    // plus 7 rows.
    m_extent = QRect(0, 0, int(pairWidth + 10.0 + kSwatchWidth), int(y));
    m_rendered = true;
    m_imageDone = true;
    // Sent only when a model was drawn. After a resize it can come from inside paintEvent.
    emit rendered();
}

void CGeoModelStrataLegend::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn here without asking for another paint: that would paint inside
    // a paint, and with no model ask again forever.
    if (!m_imageDone || m_buffer.size() != size().expandedTo(QSize(1, 1)))
        DrawImage();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_buffer);
}

// Only marks the image as out of date. The drawing waits for the next paint, so several resizes
// before it cost one drawing, and the extent stays the old one until then.
void CGeoModelStrataLegend::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rendered = false;
    m_imageDone = false;
}

void CGeoModelStrataLegend::mouseMoveEvent(QMouseEvent* event)
{
    if (m_model && m_editLink.contains(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CGeoModelStrataLegend::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

// True means the link was hit, even when no series command has been set.
bool CGeoModelStrataLegend::ClickAt(const QPoint& point)
{
    // The link is live only while the legend shows a model.
    if (!m_model || !m_editLink.contains(point))
        return false;
    RunSeriesCommand();
    return true;
}

void CGeoModelStrataLegend::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}

void CGeoModelStrataLegend::ShowContextMenu(const QPoint& globalPos)
{
    QPointer<CGeoModelStrataLegend> self(this);
    QMenu menu(this);
    QAction* modify = menu.addAction(GeoLegendText("Modify Series", "修改地层系列"));
    // The id travels in the action's data, and OnMenuCommand chooses by it, not by the translated
    // text.
    modify->setData(kCmdModifySeries);
    QAction* chosen = menu.exec(globalPos);
    if (self && chosen)
        OnMenuCommand(chosen->data().toInt());
}

void CGeoModelStrataLegend::OnMenuCommand(int id)
{
    if (id == kCmdModifySeries)
        RunSeriesCommand();
}

// Shared by the link and the menu. With no command set, both do nothing.
void CGeoModelStrataLegend::RunSeriesCommand()
{
    // A copy: the command may replace it (the pane can be rebuilt).
    if (const std::function<void()> command = m_seriesCommand)
        command();
}

} // namespace zr::geomodel
