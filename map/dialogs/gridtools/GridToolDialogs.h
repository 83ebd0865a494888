#pragma once
// The grid-tool dialogs the map view shows (stand-ins of the grid library's
// own): each is given the open grids (full paths) and the active one's
// index, the project folder as work path, and returns what the view relies
// on from Show: 1 apply; 2 draw on the map (or, for the value at a point,
// choose the grids again); 3 stop (value at a point only); -1 nothing.
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogSettings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;
class QFormLayout;

namespace zr::gridtools {

// Values of the dialogs' Show.
inline constexpr int kShowApply = 1;
inline constexpr int kShowDraw = 2;
inline constexpr int kShowStop = 3;
inline constexpr int kShowNothing = -1;

// The polygon-file clip record: input grid, output grid file, polygon file,
// clip mode (CmImage::kClipInside or kClipOutside).
struct MASKGRIDPLY {
    QString inputGrid;
    QString outputGrid;
    QString polygonFile;
    int clipMode = CmImage::kClipInside;
};

// The expansion record: kind true = each side by its own percentage.
struct stExpandGrid {
    QString inputGrid;
    QString outputGrid;
    bool eachSide = false;
    double xPercent = 10.0;
    double yPercent = 10.0;
};

// The common frame: a form, the buttons of the result codes given, and the
// shared inputs (grid list, work path).
class GridToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridToolDialog(QWidget* parent = nullptr);
    void SetInitData(const QStringList& grids, int active);
    void SetWorkPath(const QString& folder) { m_workPath = folder; }
    QString WorkPath() const { return m_workPath; }
    // Runs the dialog modally; the code of the button pressed, -1 when
    // closed otherwise.
    int Show();
    // Presses the button of that code (what a user's click does).
    void Press(int code);
    // The input grid chosen (full path).
    QString GetInputGrid() const;
    QComboBox* GridBox() const { return m_grids; }
    // What the dialog remembers (read now, written when applied).
    void UseSettings(mapdlg::MapDialogSettings settings);

protected:
    // The inputs a dialog keeps between runs.
    virtual void LoadSettings(const mapdlg::MapDialogSettings&) {}
    virtual void StoreSettings(mapdlg::MapDialogSettings&) const {}
    QFormLayout* Form() const { return m_form; }
    void AddButtons(const QList<QPair<int, QString>>& buttons);
    // The output suggested for the chosen grid: its name with `suffix`
    // added, in the work path (else beside the grid).
    QString SuggestOutput(const QString& suffix) const;
    // Checks the inputs before a code closes the dialog; false (after
    // saying why) keeps it open.
    virtual bool Accept(int code);
    QLineEdit* AddOutputRow(QLineEdit*& edit, const QString& label);
    static QString Text(const char* english, const char* chinese);
    bool CheckOutput(QLineEdit* edit);

private:
    QFormLayout* m_form = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QComboBox* m_grids = nullptr;
    QString m_workPath;
    mapdlg::MapDialogSettings m_settings;
};

class CPointValueInterface : public GridToolDialog {
    Q_OBJECT
public:
    explicit CPointValueInterface(QWidget* parent = nullptr);
};

// The values of the open grids at a clicked map point.
class CGridValueAtPtInterface : public QDialog {
    Q_OBJECT
public:
    using SelectDocHandler = std::function<CmImage*(const QString& name)>;
    explicit CGridValueAtPtInterface(QWidget* parent = nullptr);
    void SetInitData(double x, double y);
    void SetProjParam(const QString& text);
    void SetGrids(const QStringList& grids);
    void SetSelectDocHandler(SelectDocHandler handler) { m_handler = std::move(handler); }
    // Fills the table (called by Show; callable without it).
    void Fill();
    int Show();
    void Press(int code) { done(code); }
    QTableWidget* Table() const { return m_table; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    QStringList m_gridsList;
    SelectDocHandler m_handler;
    QLabel* m_point = nullptr;
    QLabel* m_proj = nullptr;
    QTableWidget* m_table = nullptr;
};

// Rectangle clip: Show2 first (no rectangle yet), Show after one was drawn.
class CCreateGridInterface : public GridToolDialog {
    Q_OBJECT
public:
    explicit CCreateGridInterface(QWidget* parent = nullptr);
    void SetInitData2(const QStringList& grids, int active) { SetInitData(grids, active); }
    using GridToolDialog::SetInitData;
    void SetInitData(double minX, double maxX, double minY, double maxY);
    int Show2() { return Show(); }
    MASKGRID GetData() const;
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* BoundEdit(int i) const { return m_bounds[i]; }

protected:
    bool Accept(int code) override;

private:
    QLineEdit* m_output = nullptr;
    QLineEdit* m_bounds[4] = {};
};

// Polygon-file clip. The "Draw Polygon" button calls the draw handler
// (which hides the dialog while the user draws) when one is set; without
// one it closes the dialog with kShowDraw.
class CMaskGridInterface : public GridToolDialog {
    Q_OBJECT
public:
    explicit CMaskGridInterface(QWidget* parent = nullptr);
    MASKGRIDPLY GetData() const;
    void SetPolygonFile(const QString& path);
    void SetDrawHandler(std::function<void()> draw) { m_draw = std::move(draw); }
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* PolygonEdit() const { return m_polygon; }
    QComboBox* ModeBox() const { return m_mode; }

protected:
    bool Accept(int code) override;
    void LoadSettings(const mapdlg::MapDialogSettings& s) override;
    void StoreSettings(mapdlg::MapDialogSettings& s) const override;

private:
    QLineEdit* m_output = nullptr;
    QLineEdit* m_polygon = nullptr;
    QComboBox* m_mode = nullptr;
    std::function<void()> m_draw;
};

class CExpandGridInterface : public GridToolDialog {
    Q_OBJECT
public:
    explicit CExpandGridInterface(QWidget* parent = nullptr);
    stExpandGrid GetData() const;
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* PercentEdit(int i) const { return i ? m_py : m_px; }
    QCheckBox* EachSideBox() const { return m_eachSide; }

protected:
    bool Accept(int code) override;
    void LoadSettings(const mapdlg::MapDialogSettings& s) override;
    void StoreSettings(mapdlg::MapDialogSettings& s) const override;

private:
    QLineEdit* m_output = nullptr;
    QLineEdit* m_px = nullptr;
    QLineEdit* m_py = nullptr;
    QCheckBox* m_eachSide = nullptr;
};

class CFillDummyInterface : public GridToolDialog {
    Q_OBJECT
public:
    explicit CFillDummyInterface(QWidget* parent = nullptr);
    QString GetData() const;
    QString GetInGrid() const { return GetInputGrid(); }
    QLineEdit* OutputEdit() const { return m_output; }

protected:
    bool Accept(int code) override;

private:
    QLineEdit* m_output = nullptr;
};

} // namespace zr::gridtools
