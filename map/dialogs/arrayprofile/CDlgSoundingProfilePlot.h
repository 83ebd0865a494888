#pragma once
// "Array Profile Curve Map": the elements of one array of the active
// database drawn as profile curves along the selected lines of a map, in one
// colour or in colours fitted from a colour template, with an optional scale
// bar (placed by a point picked on the map) and colour legend (placed by a
// rectangle). OK builds the layers apart from the page and puts them in
// place only when the curves were built; a refused input, a declined
// replace question or a cancelled build keeps the dialog open with the page
// as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/items/CSoundingProfilePlot.h"
#include "map/model/Geometry.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

class CMainFrame;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class CDlgMapView;
class CMapDoc;
class ZrChildFrame;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class MapDrawContext;
class ZrBasemap;
} // namespace zr::model

class CDlgSoundingProfilePlot : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSoundingProfilePlot(QWidget* parent = nullptr);
    ~CDlgSoundingProfilePlot() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    // The map drawn on; its page is the document's page.
    void SetMapDocument(zr::CMapDoc* doc);
    // A page without a document (tools and tests).
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The project's map settings file; without one nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The colour template offered before any is remembered (folder and name).
    void SetDefaultTemplate(const QString& path);
    // Where positions are picked, and the window made active again after
    // each pick (the one the command started from).
    void SetPickTarget(zr::CDlgMapView* view, CMainFrame* frame, zr::ZrChildFrame* returnTo);

    // Fills the controls: the arrays of the current line, the fixed lists,
    // the defaults, then what the settings remember.
    void Initialize();

    // The "Estimate" buttons: write the field, or leave it as it was when
    // nothing could be estimated or the user cancelled.
    void OnEstimateScale();
    void OnEstimateOffset();

    // "Location": hide and let the user click the scale bar's point or drag
    // the legend's rectangle on the map. False when no pick could start.
    bool StartScaleBarPick();
    bool StartLegendPick();
    // The end of a pick, with the points in map coordinates.
    void OnScaleBarPicked(const std::vector<zr::model::D2DPoint>& points, const zr::model::MapDrawContext& dc);
    void OnLegendPicked(const std::vector<zr::model::D2DPoint>& points, const zr::model::MapDrawContext& dc);

    // Checks, builds and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // What the scheme gives for `elements` elements: the fitted template
    // colours, or as many copies of the single colour. False (with its
    // message) when the template cannot give a colour.
    bool ElementColors(int elements, std::vector<std::int32_t>& colors);

    void SetCurveColor(std::uint32_t color);
    std::uint32_t CurveColor() const { return m_curveColor; }
    QString TemplateFolder() const { return m_templateFolder; }
    std::optional<zr::model::D2DPoint> ScaleBarPosition() const { return m_scaleBarAt; }
    std::optional<zr::model::D2DBox> LegendRect() const { return m_legendRect; }
    // The colours and record of the last successful OK.
    const std::vector<std::int32_t>& LastColors() const { return m_lastColors; }
    const zr::items::SoundingProfileParam& LastParam() const { return m_lastParam; }

    QComboBox* ArrayList() const { return m_array; }
    QLineEdit* ScaleEdit() const { return m_scale; }
    QLineEdit* OffsetEdit() const { return m_offset; }
    QComboBox* SmoothList() const { return m_smooth; }
    QComboBox* SchemeList() const { return m_scheme; }
    zr::ZrColorButton* ColorButton() const { return m_colorButton; }
    QLineEdit* TemplateEdit() const { return m_template; }
    QPushButton* BrowseButton() const { return m_browse; }
    QLineEdit* LineSizeEdit() const { return m_lineSize; }
    QComboBox* LineTypeList() const { return m_lineType; }
    QLineEdit* PitchEdit() const { return m_pitch; }
    QLineEdit* GapEdit() const { return m_gap; }
    QCheckBox* ScaleBarBox() const { return m_scaleBarBox; }
    QLineEdit* ScaleBarEdit() const { return m_scaleBarEdit; }
    QPushButton* ScaleBarLocation() const { return m_scaleBarPick; }
    QCheckBox* LegendBox() const { return m_legendBox; }
    QLineEdit* LegendEdit() const { return m_legendEdit; }
    QPushButton* LegendLocation() const { return m_legendPick; }

private:
    void OnSchemeChanged();
    void OnBrowseTemplate();
    void UpdatePlaceControls();
    bool StartPick(bool legend);
    void ReturnToStartWindow();
    void Reappear(bool wasVisible);
    void SaveSettings();

    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    QPointer<zr::CDlgMapView> m_pickView;
    CMainFrame* m_frame = nullptr;
    QPointer<zr::ZrChildFrame> m_returnTo;
    QString m_templateFolder;
    std::uint32_t m_curveColor = 0;
    std::optional<zr::model::D2DPoint> m_scaleBarAt;
    std::optional<zr::model::D2DBox> m_legendRect;
    std::vector<std::int32_t> m_lastColors;
    zr::items::SoundingProfileParam m_lastParam;

    QComboBox* m_array = nullptr;
    QLineEdit* m_scale = nullptr;
    QPushButton* m_estimateScale = nullptr;
    QLineEdit* m_offset = nullptr;
    QPushButton* m_estimateOffset = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_scheme = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_lineSize = nullptr;
    QComboBox* m_lineType = nullptr;
    QLineEdit* m_pitch = nullptr;
    QLineEdit* m_gap = nullptr;
    QCheckBox* m_scaleBarBox = nullptr;
    QLineEdit* m_scaleBarEdit = nullptr;
    QPushButton* m_scaleBarPick = nullptr;
    QCheckBox* m_legendBox = nullptr;
    QLineEdit* m_legendEdit = nullptr;
    QPushButton* m_legendPick = nullptr;
};
