#pragma once
// "X/Y Coordinate Column Interpolation": fills the missing values of an X
// and a Y column along every selected line with one of the interpolators,
// optionally continuing both edges. A cancel leaves the columns as they were.
#include "coords/tools/ZrCoordDialogSupport.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZrDataBase;

class CDlgProjInterpolateXY : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgProjInterpolateXY(CDlgGridView& view);

    bool OnOK();

    QComboBox* XList() const { return m_x; }
    QComboBox* YList() const { return m_y; }
    QComboBox* MethodList() const { return m_method; }
    QComboBox* EdgeList() const { return m_edge; }
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

private:
    void LoadSettings();
    void SaveSettings();

    ZrDataBase& m_db;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_edge = nullptr;
    zr::ZrToolProgress m_progress;
};
