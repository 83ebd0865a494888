/*
 * Serves the table view from the current line of a database, reading numbers through a cache of
 * one block per channel and sending edits straight to the channels. SetContext decides what is
 * shown and how large the grid is, and the other methods work from that stored context. The grid
 * can be larger than the data, so each lookup first checks that a cell has a channel and a point.
 * Every successful write drops the cache, so the next read of a number goes to the database again.
 */
#include "database/spreadsheet/ZrGridModel.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"

ZrGridModel::ZrGridModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {
// Points per cached block: the database's chunk size, so a block is one read.
constexpr int kGridBlockPoints = 8000;
} // namespace

void ZrGridModel::DropBlocks() const
{
    m_blocks.clear();
}

// The caller must pass a column below the context's channel count and a point of 0 or more, as
// CellText does through its checks. Each column keeps a single block, so scrolling within 8000
// points costs one read, while going back and forth between distant points reads each time.
double ZrGridModel::CachedValue(int column, const ZrChannel* channel, int point) const
{
    if (m_blocks.size() < size_t(m_ctx.channels))
        m_blocks.resize(size_t(m_ctx.channels));
    Block& b = m_blocks[size_t(column)];
    // A block with no values always fails the last test, so the first use of a column loads it.
    if (b.first < 0 || point < b.first || point - b.first >= int(b.values.size())) {
        // Integer division rounds down to the block start: point 17000 gives 17000 / 8000 * 8000 =
        // 16000, and the value is then taken from slot 1000.
        b.first = point / kGridBlockPoints * kGridBlockPoints;
        b.values.assign(kGridBlockPoints, ZR_NULL_VALUE);
        channel->GetValueRange(b.first, kGridBlockPoints, b.values.data());
        // Damage can only be noticed after a read, so the check sits here. The flag is set before
        // the signal goes out, which keeps it to one signal until SetContext brings in another
        // database. The cast is needed because painting reaches this through const methods.
        if (!m_damageSeen && m_ctx.db && m_ctx.db->IsDamaged()) {
            m_damageSeen = true;
            emit const_cast<ZrGridModel*>(this)->DamageFound();
        }
    }
    return b.values[size_t(point - b.first)];
}

void ZrGridModel::SetContext(const Context& context, int columns, int virtualRows)
{
    beginResetModel();
    DropBlocks();
    // Has to compare before m_ctx is overwritten; showing another line of the same database does
    // not report its damage a second time.
    if (context.db != m_ctx.db)
        m_damageSeen = false;
    m_ctx = context;
    m_columns = std::max(0, columns);
    m_rows = std::max(0, virtualRows);
    endResetModel();
}

void ZrGridModel::ClearContext()
{
    SetContext(Context(), 0, 0);
}

ZrLine* ZrGridModel::Line() const
{
    if (!m_ctx.db || m_ctx.line < 0)
        return nullptr;
    return m_ctx.db->GetLine(m_ctx.line);
}

// Null for the spare columns to the right of the channels. The pointer is looked up on each call
// and not kept, so the model holds no channel that may have been deleted since.
ZrChannel* ZrGridModel::ChannelAt(int column) const
{
    if (column < 0 || column >= m_ctx.channels)
        return nullptr;
    ZrLine* line = Line();
    return line ? line->GetChannel(column) : nullptr;
}

void ZrGridModel::RefreshCells()
{
    DropBlocks();
    // An empty model has no valid corner indexes to send. The sizes and the row mapping stay as
    // SetContext stored them; only contents and column titles are announced as changed.
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, m_columns - 1));
}

QString ZrGridModel::CellText(int row, int column) const
{
    ZrChannel* ch = ChannelAt(column);
    const int p = PointOf(row);
    if (!ch || p < 0)
        return QString();
    // Text channels are read directly from the channel and bypass the block cache, which holds
    // only numbers.
    if (ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC)
        return ch->GetData(p, false);
    const QString text = FormatChannelValue(CachedValue(column, ch, p), ch->GetChannelDecimals(), ch->GetChannelFormat());
    return text.isEmpty() ? QStringLiteral("*") : text;
}

// Returns false in two ways: with an empty `error` when the cell has no channel or point or its
// column is protected, and with a message when the database is read-only or the text does not fit
// the column. setData relies on this to decide whether the user is told. The text is parsed before
// anything is stored, so a refused value leaves the channel untouched.
bool ZrGridModel::WriteCell(int row, int column, const QString& text, QString& error)
{
    error.clear();
    ZrChannel* ch = ChannelAt(column);
    const int p = PointOf(row);
    if (!ch || p < 0 || ch->GetChannelProtect())
        return false;
    if (m_ctx.db->IsReadOnly()) {
        error = zr::IsEnglish() ? QStringLiteral("This database is read-only: its values cannot be changed.")
                                : QStringLiteral("此数据库为只读，不能修改数据。");
        return false;
    }
    if (ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
        ch->SetData(p, text);
        DropBlocks();
        return true;
    }
    double value = 0;
    if (!zr::grid::ParseCellValue(text, ch->GetChannelFormat(), value)) {
        // Both texts go into one arg() call, which replaces the markers in a single pass; with
        // chained calls a typed "%2" would be taken for the column's marker.
        error = zr::IsEnglish()
                    ? QStringLiteral("\"%1\" is not a value of column %2. Nothing was changed.")
                          .arg(text.trimmed(), ch->GetChannelName())
                    : QStringLiteral("“%1”不是列 %2 的有效数值，数据未修改。").arg(text.trimmed(), ch->GetChannelName());
        return false;
    }
    ch->SetValue(p, value);
    DropBlocks();
    return true;
}

int ZrGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ZrGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ZrGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    // The grid lays out spare rows and columns to fill the view; cells there show nothing and stay
    // white.
    const bool inData = r < m_ctx.map.rows && c < m_ctx.channels;
    switch (role) {
    case Qt::DisplayRole:
        return inData ? QVariant(CellText(r, c)) : QVariant();
    case Qt::EditRole: {
        if (!inData)
            return QString();
        // A missing number opens an empty editor.
        const QString text = CellText(r, c);
        ZrChannel* ch = ChannelAt(c);
        // ParseCellValue reads the empty text as the null value, so closing the editor without
        // typing leaves a missing number missing. In a text column "*" is ordinary content and is
        // kept.
        if (ch && ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC && text == QLatin1String("*"))
            return QString();
        return text;
    }
    case Qt::BackgroundRole:
        if (inData && size_t(c) < m_ctx.colours.size())
            return m_ctx.colours[size_t(c)];
        return QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ZrGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            ZrChannel* ch = ChannelAt(section);
            return ch ? ch->GetChannelName() : QString();
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == Qt::ToolTipRole) {
            ZrChannel* ch = ChannelAt(section);
            if (!ch)
                return QVariant();
            QString tip = ch->GetChannelName();
            if (!ch->GetChannelUnit().isEmpty())
                tip += QStringLiteral(" (%1)").arg(ch->GetChannelUnit());
            tip += QLatin1Char('\n');
            tip += ch->GetChannelProtect()
                       ? zr::grid::Text("Protected: click the padlock to allow changes.", "已保护：单击锁形按钮允许修改。")
                       : zr::grid::Text("Click the padlock to protect the column from changes.", "单击锁形按钮保护此列不被修改。");
            return tip;
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Filler rows below the data get no fiducial number; without this test they would show the
        // 0 that FiducialOf returns outside the rows.
        if (section < 0 || section >= m_ctx.map.rows)
            return QString();
        return QString::number(m_ctx.map.FiducialOf(section));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags ZrGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.row() < m_ctx.map.rows && index.column() < m_ctx.channels) {
        ZrChannel* ch = ChannelAt(index.column());
        // Qt opens no editor on a cell without this flag. WriteCell tests protection again because
        // it can be called without going through the flags. A read-only database does not matter
        // here; it is refused in WriteCell, with a message.
        if (ch && !ch->GetChannelProtect())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ZrGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QString error;
    if (!WriteCell(index.row(), index.column(), value.toString(), error)) {
        if (!error.isEmpty())
            emit WriteRefused(error);
        return false;
    }
    // Sent only after a successful write, so that attached views repaint the cell from the new
    // value.
    emit dataChanged(index, index);
    return true;
}
