#pragma once
// "Grid Properties" of a grid window: the grid's file, size, cell sizes,
// lower-left corner, coordinate system and its unit, read only. "Statistics"
// shows the grid's summary figures; "Coordinate System" lets the user assign
// a system to the grid: the window's page and the grid's image take it, and
// the image's property file is written so the grid opens with it next time.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QPointer>
#include <QString>

#include <array>

class CMainFrame;
class CmImage;
class QLineEdit;
class QPushButton;

namespace zr {
class CChildFrameMap;
class CDlgMapView;
} // namespace zr
namespace zr::model {
class ZrBasemap;
class ZrGrid;
} // namespace zr::model

class CDlgGridProprety : public CZoralDialogEx {
    Q_OBJECT
public:
    // `view`: the grid window's view whose page holds the grid; `frame`
    // shows the chosen system in its status bar (may be null).
    CDlgGridProprety(zr::CDlgMapView* view, CMainFrame* frame, QWidget* parent = nullptr);
    ~CDlgGridProprety() override;

    enum Field { GridFile, Columns, Rows, CellX, CellY, LowerLeftX, LowerLeftY, SystemName, SystemUnit, FieldCount };
    QLineEdit* FieldEdit(Field field) const { return m_edits[size_t(field)]; }
    QPushButton* CoordinateSystemButton() const { return m_system; }
    QPushButton* StatisticsButton() const { return m_statistics; }

    // The unit a coordinate system's proj4 text measures in: "Degree" for a
    // geographic system; else the unit list's name of its "+to_meter" factor
    // (an unreadable factor counts as 1); else the text's own unit.
    static QString UnitName(const QString& proj4);

    // Fills the texts from the grid; a window without page, grid layer or
    // image leaves them as they are.
    void Refresh();
    // "Statistics": the grid's summary figures; false without a grid.
    bool OnStatistics();
    // "Coordinate System": the chooser on the page's system; its choice goes
    // to the page and, when there is a grid image, to the image and its
    // property file. False when cancelled, without a page, or when the
    // property file could not be written (said to the user).
    bool OnCoordinateSystem();

private:
    zr::model::ZrBasemap* Page() const;
    zr::model::ZrGrid* GridLayer() const;

    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    std::array<QLineEdit*, FieldCount> m_edits{};
    QPushButton* m_system = nullptr;
    QPushButton* m_statistics = nullptr;
};

namespace zr {

// The grid tree's "Properties": opens "Grid Properties" on the active view
// of a grid window, without a modal loop of its own; closing the window
// closes the dialog. Null without a window or view.
CDlgGridProprety* ShowGridProperties(CChildFrameMap* window);

} // namespace zr
