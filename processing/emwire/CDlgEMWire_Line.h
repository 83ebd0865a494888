#pragma once
// "Line Source": the grounded wires of the EM wiring map, each a polyline
// through its vertices, and "Set Vertex Coordinates", where the vertices of
// the wire being edited are typed into a scrolling table of two columns.
// Selecting a row (mouse or keys) loads the wire into the boxes and its
// vertices into the working coordinates; Add and Modify take the first
// "Number of Wire Vertices" of those.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/items/CEMWire.h"

#include <cstdint>
#include <vector>

class CZrListCtrl;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zr {
class ZrColorButton;
}

class CDlgEMWire_SetVertices : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgEMWire_SetVertices(QWidget* parent = nullptr);
    ~CDlgEMWire_SetVertices() override;

    // `count` rows, the first ones filled from `xs` and `ys` where given.
    void SetVertices(int count, std::vector<double> xs, std::vector<double> ys);
    // Builds the rows: "One Vertice", "2点", "3点", ...; with a count of 0 or
    // less one empty row that is not taken.
    void Initialize();
    // Every row's two cells must hold numbers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    const std::vector<double>& Xs() const { return m_xs; }
    const std::vector<double>& Ys() const { return m_ys; }
    QTableWidget* Table() const { return m_table; }

private:
    int m_count = 0;
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    QTableWidget* m_table = nullptr;
};

class CDlgEMWire_Line : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgEMWire_Line(QWidget* parent = nullptr);
    ~CDlgEMWire_Line() override;

    void SetLines(std::vector<zr::items::EMWire_Line> lines);
    const std::vector<zr::items::EMWire_Line>& Lines() const { return m_lines; }

    // Current colour black, no current row, no working coordinates, the list
    // filled.
    void Initialize();
    void FillList();

    // The selection moved to row `row` (-1: none).
    void OnListItemChanged(int row);
    // Opens the vertex table for the count in the box; its OK replaces the
    // working coordinates.
    void OnSetVertex();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnExportFile();
    void OnImportFile();

    int CurrentRow() const { return m_current; }
    std::uint32_t CurrentColor() const { return m_color; }
    void SetCurrentColor(std::uint32_t color);
    const std::vector<double>& WorkingX() const { return m_workX; }
    const std::vector<double>& WorkingY() const { return m_workY; }

    CZrListCtrl* List() const { return m_list; }
    QLineEdit* NameBox() const { return m_nameBox; }
    QLineEdit* CountBox() const { return m_countBox; }

private:
    // The count of the box after its check: 1 to the vertex limit; 0, after
    // telling the user, otherwise.
    int CheckedCount();
    // The checked count when that many working coordinates are set; 0 after
    // telling the user otherwise.
    int CountWithVertices();

    std::vector<zr::items::EMWire_Line> m_lines;
    int m_current = -1;
    std::uint32_t m_color = 0;
    std::vector<double> m_workX;
    std::vector<double> m_workY;

    CZrListCtrl* m_list = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLineEdit* m_countBox = nullptr;
    QPushButton* m_setVertex = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
};
