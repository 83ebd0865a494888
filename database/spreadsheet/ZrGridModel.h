#pragma once
// ZrGridModel: the table behind the spreadsheet. It holds no cell data: every
// cell the view asks for is read from the database at that moment (only the
// visible ones are asked for), so a line of any length opens at once.
#include <QAbstractTableModel>
#include <QColor>

#include <vector>

#include "database/spreadsheet/ZrGridLogic.h"

class ZrChannel;
class ZrDataBase;
class ZrLine;

class ZrGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the grid shows: which line, how rows map to its points, how many
    // channel columns it has and their colours.
    struct Context {
        ZrDataBase* db = nullptr;
        int line = -1;
        zr::grid::RowMapping map;
        int channels = 0;                 // K
        std::vector<QColor> colours;      // K entries
    };

    explicit ZrGridModel(QObject* parent = nullptr);

    // Shows a new line layout: `columns` grid columns (channels and spare
    // ones) and `virtualRows` rows (data rows and empty ones below).
    void SetContext(const Context& context, int columns, int virtualRows);
    // Shows nothing (no database).
    void ClearContext();
    const Context& GetContext() const { return m_ctx; }

    // The shown line and the channel at a column; null when there is none.
    ZrLine* Line() const;
    ZrChannel* ChannelAt(int column) const;
    // Point of the line that `row` shows; -1 outside the data rows.
    int PointOf(int row) const { return m_ctx.map.PointOf(row); }
    int DataRows() const { return m_ctx.map.rows; }
    int ChannelColumns() const { return m_ctx.channels; }
    // The whole grid shows the database again (values changed under it).
    void RefreshCells();

    // Display text of a cell ("*" for a missing number, "" outside the data).
    QString CellText(int row, int column) const;
    // Writes an edited text back to the database. False (nothing written)
    // outside the data, on a protected or read-only column, or for a text
    // that is no value of a numeric column; `error` then says why (empty
    // when no message is due).
    bool WriteCell(int row, int column, const QString& text, QString& error);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A write was refused with a message for the user.
    void WriteRefused(const QString& message);
    // Reading cells found damage in the file: the database is read-only now.
    void DamageFound();

private:
    // Values of a numeric column near the rows last shown: one block of
    // consecutive points per column, read from the database when a row
    // outside it is asked for and dropped at every refresh.
    struct Block {
        int first = -1;
        std::vector<double> values;
    };
    double CachedValue(int column, const ZrChannel* channel, int point) const;
    void DropBlocks() const;

    Context m_ctx;
    mutable std::vector<Block> m_blocks;
    mutable bool m_damageSeen = false;
    int m_columns = 0;
    int m_rows = 0;
};
