#pragma once
// "Loop": the list of rectangular transmitter loops of the EM wiring map.
// A click on a row loads it into the boxes; Add appends the boxes as a new
// loop, Modify and Delete act on the row last clicked (or, after a delete,
// the last loop). The loops travel to and from ".EPly" files.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/items/CEMWire.h"

#include <cstdint>
#include <vector>

class CZrListCtrl;
class QLineEdit;
class QPushButton;

namespace zr {
class ZrColorButton;
}

class CDlgEMWire_Loop : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgEMWire_Loop(QWidget* parent = nullptr);
    ~CDlgEMWire_Loop() override;

    void SetLoops(std::vector<zr::items::EMWire_Loop> loops);
    const std::vector<zr::items::EMWire_Loop>& Loops() const { return m_loops; }

    // Current colour black, no current row, the list filled.
    void Initialize();
    void FillList();

    // A click on row `row` of the list (-1: none).
    void OnListClick(int row);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnExportFile();
    void OnImportFile();

    int CurrentRow() const { return m_current; }
    std::uint32_t CurrentColor() const { return m_color; }
    void SetCurrentColor(std::uint32_t color);

    CZrListCtrl* List() const { return m_list; }
    // The name box, then centre X, centre Y, length, width and azimuth.
    QLineEdit* Box(int index) const { return m_boxes[index]; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* ModifyButton() const { return m_modify; }
    QPushButton* DeleteButton() const { return m_delete; }

private:
    bool CheckNumbers();
    zr::items::EMWire_Loop LoopFromBoxes() const;

    std::vector<zr::items::EMWire_Loop> m_loops;
    int m_current = -1;
    std::uint32_t m_color = 0;

    CZrListCtrl* m_list = nullptr;
    QLineEdit* m_boxes[6] = {};
    zr::ZrColorButton* m_colorButton = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
};
