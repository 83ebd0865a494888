#pragma once
// The table behind every preview of the text import wizard: rows of text
// fields with column titles, an optional leading "Row Number" column and a
// background colour per column. One model serves any number of rows; no
// widget is made per cell.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

class ZrImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ZrImportPreviewModel(QObject* parent = nullptr);

    // Replaces everything. `rowNumbers` (counted from 1) fill the leading
    // "Row Number" column when `withRowNumbers`; rows may have fewer fields
    // than there are titles (the missing cells are empty).
    void SetContent(const QStringList& titles, std::vector<QStringList> rows, std::vector<int> rowNumbers,
                    bool withRowNumbers);
    void SetTitles(const QStringList& titles);
    // Colours of the field columns (no colour: default background).
    void SetColumnColours(std::vector<QColor> colours);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of field `column` (not counting the row-number column) of row `row`.
    QString Field(int row, int column) const;
    const QStringList& Titles() const { return m_titles; }

private:
    int FieldColumn(int column) const { return m_withRowNumbers ? column - 1 : column; }

    QStringList m_titles;
    std::vector<QStringList> m_rows;
    std::vector<int> m_rowNumbers;
    std::vector<QColor> m_colours;
    bool m_withRowNumbers = false;
};
