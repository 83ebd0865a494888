/*
 * Keeps the split preview rows and answers a table view's queries about them. SetContent and Clear
 * swap in new rows inside a model reset, while SetTitles and SetColumnColours update parts in
 * place. The view's columns and the stored fields differ by one when row numbers are shown, so
 * data and headerData first pass the column through FieldColumn, where -1 means the row-number
 * column.
 */
#include "import/wizard/ZrImportPreviewModel.h"

ZrImportPreviewModel::ZrImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ZrImportPreviewModel::SetContent(const QStringList& titles, std::vector<QStringList> rows,
                                      std::vector<int> rowNumbers, bool withRowNumbers)
{
    beginResetModel();
    m_titles = titles;
    m_rows = std::move(rows);
    m_rowNumbers = std::move(rowNumbers);
    m_withRowNumbers = withRowNumbers;
    endResetModel();
}

void ZrImportPreviewModel::SetTitles(const QStringList& titles)
{
    // The titles alone decide how many field columns exist. A new count changes the table's shape
    // and needs a reset; with the same count a header signal is enough, and the view keeps its
    // selection and scroll position.
    if (titles.size() != m_titles.size()) {
        beginResetModel();
        m_titles = titles;
        endResetModel();
        return;
    }
    m_titles = titles;
    if (!m_titles.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ZrImportPreviewModel::SetColumnColours(std::vector<QColor> colours)
{
    m_colours = std::move(colours);
    // An empty table has no valid corner cells to signal: rowCount() - 1 would be -1. The colours
    // are stored anyway, and they survive SetContent, so rows set later are painted with them.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void ZrImportPreviewModel::Clear()
{
    SetContent({}, {}, {}, m_withRowNumbers);
}

int ZrImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, which is a cell, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ZrImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_titles.size()) + (m_withRowNumbers ? 1 : 0);
}

QString ZrImportPreviewModel::Field(int row, int column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return {};
    const QStringList& fields = m_rows[static_cast<size_t>(row)];
    // A row shorter than the titles gives an empty string here instead of an out-of-range access.
    return column >= 0 && column < fields.size() ? fields[column] : QString();
}

QVariant ZrImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // With row numbers shown, view column 0 becomes -1 and view column 3 becomes field 2.
    const int field = FieldColumn(index.column());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (field < 0) {
            const size_t r = static_cast<size_t>(index.row());
            // Without a stored number the position counted from 1 is shown; the vertical header
            // falls back in the same way.
            return r < m_rowNumbers.size() ? QVariant(m_rowNumbers[r]) : QVariant(index.row() + 1);
        }
        return Field(index.row(), field);
    }
    if (role == Qt::TextAlignmentRole && field < 0)
        return int(Qt::AlignCenter);
    if (role == Qt::BackgroundRole && field >= 0 && static_cast<size_t>(field) < m_colours.size() &&
        m_colours[static_cast<size_t>(field)].isValid())
        return m_colours[static_cast<size_t>(field)];
    return {};
}

QVariant ZrImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section >= 0 && static_cast<size_t>(section) < m_rowNumbers.size()
                   ? m_rowNumbers[static_cast<size_t>(section)]
                   : section + 1;
    const int field = FieldColumn(section);
    if (field < 0)
        return QStringLiteral("Row Number");
    return field < m_titles.size() ? m_titles[field] : QString();
}
