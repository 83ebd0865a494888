/*
 * Paints combo box items with small triangles chosen by an integer code stored with the item.
 * FillLines takes the codes from the database; the item delegate reads them for the popup rows and
 * paintEvent for a box without an edit field, and both end in DrawItem. With an edit field, index
 * and text changes look the code up and hand it to ZoralEdit, which draws the marker itself. The
 * stored codes are copies, so a later change in the database shows after another FillLines.
 */
#include "app/controls/ZoralComboBox.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "libs/linedb/ZrDataBase.h"

namespace {

QPolygon UpperLeft(int l, int t, int h)
{
    return QPolygon({QPoint(l, t), QPoint(l + h, t), QPoint(l, t + h)});
}

// Shares the diagonal from (l + h, t) to (l, t + h) with UpperLeft, so the two together fill a
// square of side h.
QPolygon LowerRight(int l, int t, int h)
{
    return QPolygon({QPoint(l, t + h), QPoint(l + h, t + h), QPoint(l + h, t)});
}

void DrawMarkers(QPainter& p, const std::vector<ZoralComboBox::Marker>& markers)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const ZoralComboBox::Marker& m : markers) {
        p.setPen(m.color);
        p.setBrush(m.color);
        p.drawPolygon(m.triangle);
    }
    p.restore();
}

// Draws one item: background, marker, then the text right of a square as
// wide as the row is high.
void DrawItem(QPainter& p, const QRect& rect, int code, const QString& text, bool selected, const QPalette& pal)
{
    p.fillRect(rect, selected ? pal.highlight() : pal.base());
    if (code == 0)
        return; // an item without a line shows nothing
    DrawMarkers(p, ZoralComboBox::ItemMarkers(rect, code));
    QRect inner = rect.adjusted(1, 1, -1, -1);
    // A row at (0, 0) that is 20 high leaves 18 inside the border, so the text starts at x = 1 +
    // 18 = 19, clear of the triangles.
    inner.setLeft(inner.left() + inner.height());
    p.save();
    p.setPen(selected ? pal.highlightedText().color() : pal.text().color());
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p.restore();
}

class ZoralItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        DrawItem(*p, option.rect, index.data(Qt::UserRole).toInt(), index.data(Qt::DisplayRole).toString(), selected,
                 option.palette);
    }
};

} // namespace

ZoralEdit::ZoralEdit(ZoralComboBox* owner) : QLineEdit(owner), m_owner(owner)
{
    updateMargins();
}

void ZoralEdit::SetMarkerCode(int code)
{
    if (m_code == code)
        return;
    m_code = code;
    update();
}

void ZoralEdit::updateMargins()
{
    // The text starts right of the marker square.
    setTextMargins(height(), 0, 0, 0);
}

void ZoralEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateMargins();
}

void ZoralEdit::paintEvent(QPaintEvent* event)
{
    // The line edit paints first, or it would cover the marker. The square filled next is as wide
    // as the left text margin, so it does not touch the text's area.
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(QRect(client.left(), client.top(), client.height(), client.height()), palette().base());
    DrawMarkers(p, ZoralComboBox::EditMarkers(client, m_code, palette().highlight().color()));
}

ZoralComboBox::ZoralComboBox(bool withEdit, QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ZoralItemDelegate(this));
    if (withEdit) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        // setEditable(true) has already made a plain line edit, which setLineEdit replaces.
        // setCompleter acts on the edit in place, so it has to follow.
        m_edit = new ZoralEdit(this);
        setLineEdit(m_edit);
        setCompleter(nullptr);
        connect(m_edit, &QLineEdit::textChanged, this, &ZoralComboBox::onTextEdited);
    }
    connect(this, &QComboBox::currentIndexChanged, this, &ZoralComboBox::onIndexChanged);
}

void ZoralComboBox::AddItem(const QString& text, int code)
{
    addItem(text, code);
}

int ZoralComboBox::FillLines(ZrDataBase& db)
{
    clear();
    db.ReSortLine();
    const int count = db.GetLineCount();
    const int current = db.GetIndex();
    // i is the display position and line the database index, and current is compared with the
    // latter. Indexes out of range are skipped, so the box can hold fewer rows than count.
    for (int i = 0; i < count; ++i) {
        const int line = db.GetSortLineIndex(i);
        if (line < 0 || line >= count)
            continue;
        AddItem(db.GetLineFullName(line), MarkerCodeOf(db.GetLineSelect(line), line == current));
    }
    return this->count();
}

int ZoralComboBox::MarkerCode() const
{
    if (m_edit)
        return m_edit->MarkerCode();
    const int row = currentIndex();
    return row >= 0 ? itemData(row).toInt() : 0;
}

std::vector<ZoralComboBox::Marker> ZoralComboBox::ItemMarkers(const QRect& itemRect, int code)
{
    const QRect inner = itemRect.adjusted(1, 1, -1, -1);
    // QRect::bottom() is the last row inside: an item at (0, 0), 20 high, has t = 1 and bottom 18,
    // so h = 17 / 2 = 8.
    const int h = (inner.bottom() - inner.top()) / 2;
    const int l = inner.left();
    const int t = inner.top();
    switch (code) {
    case 1: return {{UpperLeft(l, t, h), ListBlack()}};
    case 4: return {{UpperLeft(l, t, h), EditBlack()}, {LowerRight(l, t, h), Magenta()}};
    case 5: return {{LowerRight(l, t, h), Magenta()}};
    default: return {};
    }
}

std::vector<ZoralComboBox::Marker> ZoralComboBox::EditMarkers(const QRect& clientRect, int code,
                                                              const QColor& highlight)
{
    const int l = clientRect.left() + 1;
    const int t = clientRect.top() + 1;
    const int b = clientRect.bottom() - 1;
    const int h = (b - t) / 2;
    switch (code) {
    case 1: return {{UpperLeft(l, t, h), EditBlack()}};
    case 4: return {{UpperLeft(l, t, h), EditBlack()}, {LowerRight(l, t, h), Magenta()}};
    case 5: return {{LowerRight(l, t, h), Magenta()}};
    // Codes 0 and 2 both end here, so an unselected line that is not current looks the same as an
    // unknown name.
    default: return {{UpperLeft(l, t, h), highlight}};
    }
}

void ZoralComboBox::onIndexChanged(int index)
{
    if (index < 0 || !m_edit)
        return;
    m_edit->SetMarkerCode(itemData(index).toInt());
}

void ZoralComboBox::onTextEdited(const QString& text)
{
    if (!m_edit)
        return;
    const QString name = text.trimmed();
    if (name.isEmpty())
        return; // an empty field keeps the last marker
    // MatchFixedString compares whole names without regard to case, so "l10" finds "L10"; with
    // duplicate names the first row gives the code.
    const int row = findText(name, Qt::MatchFixedString);
    m_edit->SetMarkerCode(row >= 0 ? itemData(row).toInt() : 0);
}

void ZoralComboBox::paintEvent(QPaintEvent* event)
{
    if (m_edit) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Cleared after initStyleOption, which fills them in; DrawItem paints the text itself.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const int row = currentIndex();
    if (row >= 0)
        DrawItem(painter, field, itemData(row).toInt(), itemText(row), hasFocus(), palette());
}
