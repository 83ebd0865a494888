#pragma once
// "Standard Contour": puts the contours of a grid on the map page of a map
// window. The user picks the grid, the kind of levels with their range and
// spacing, filled bands, the colouring of the lines, a colour template,
// smoothing and the major and minor line styles; OK builds the layer (see
// PlaceContourLayer), remembers the choices in the project's map settings
// and closes. A failed build says so and keeps the dialog open with the page
// as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"

#include <QDateTime>
#include <QStringList>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zr {
class CMapDoc;
}
namespace zr::model {
class ZrBasemap;
}

class CDlgContour : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgContour(QWidget* parent = nullptr);
    ~CDlgContour() override;

    // The map the contours go on; its page is the document's page.
    void SetMapDocument(zr::CMapDoc* doc);
    // A page without a window (its edits are then not scoped to a document).
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The open grids' full paths and the active one. Call before Initialize.
    void SetOpenGrids(const QStringList& paths, int active);
    // The project's map settings file and the project folder the grid folder
    // is stored relative to; without a file nothing is read or written.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The folder colour templates are looked for in, and the default
    // template's file name (default: the program's template folder and its
    // default template).
    void SetTemplateFolder(const QString& folder, const QString& defaultName);

    // Fills the controls as the dialog opens: grids, lists, the suggested
    // levels, then what the settings file remembers, then the grid's range.
    void Initialize();

    // ---- the buttons and lists ----
    // Minimum and Maximum from the grid's values (rounded to a step giving at
    // most ten levels); "Failed to open file!" when the grid cannot be read.
    void OnStatistics();
    // A round spacing for Minimum..Maximum ("10" for logarithmic levels).
    void OnDefaultSpacing();
    void OnMethodChanged();
    void OnGridChosen(int index);
    void OnFillChanged();
    void OnBrowseGrid();
    void OnBrowseTemplate();
    // "Contour Settings": the major and minor line styles.
    void OnLineSettings();
    // "Label Setting": size, font, colour, weight, decimals and direction of
    // the labels; taken over only on OK.
    void OnLabelSettings();
    // Checks, builds and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // The settings the controls give (OK's reading of them).
    zr::contour::ContourLayerSettings Settings() const { return m_settings; }
    // The grid path OK uses for a grid-combo text.
    QString GridPathFor(const QString& comboText) const;
    QString GridFolder() const { return m_gridFolder; }

    QComboBox* GridCombo() const { return m_grid; }
    QComboBox* MethodList() const { return m_method; }
    QLineEdit* MinimumEdit() const { return m_minimum; }
    QLineEdit* MaximumEdit() const { return m_maximum; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLabel* SpacingLabel() const { return m_spacingLabel; }
    // Major Contours Spacing: an edit with its spin buttons, 0 to 50.
    QSpinBox* MajorSpacingBox() const { return m_majorSpin; }
    QComboBox* FillList() const { return m_fill; }
    QComboBox* FillTransformList() const { return m_fillTransform; }
    QComboBox* LineTransformList() const { return m_lineTransform; }
    QLineEdit* TemplateEdit() const { return m_template; }
    QComboBox* SmoothingList() const { return m_smoothing; }
    QPushButton* LineSettingsButton() const { return m_lineSettings; }
    QPushButton* LabelSettingsButton() const { return m_labelSettings; }

private:
    // The grid's extremes, read once per file version while the dialog lives.
    bool GridRange(const QString& path, double& zMin, double& zMax);
    void ShowSpacingCaption();
    void ReadSettings();
    void WriteSettings() const;
    // Fills m_settings from the controls after the checks passed.
    void TakeControls(const QString& gridPath, const QString& templatePath);

    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    QStringList m_gridPaths;
    int m_activeGrid = 0;
    QString m_gridFolder;
    QString m_templateFolder;
    QString m_defaultTemplate;
    QString m_iniPath;
    QString m_projectFolder;
    // Line and label settings kept apart from the controls.
    zr::contour::ContourLayerSettings m_settings;

    struct RangeEntry {
        QDateTime modified;
        qint64 size = -1;
        double zMin = 0.0;
        double zMax = 0.0;
    };
    std::map<QString, RangeEntry> m_ranges;

    QComboBox* m_grid = nullptr;
    QPushButton* m_browseGrid = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QPushButton* m_statistics = nullptr;
    QLabel* m_spacingLabel = nullptr;
    QLineEdit* m_spacing = nullptr;
    QPushButton* m_default = nullptr;
    QSpinBox* m_majorSpin = nullptr;
    QComboBox* m_fill = nullptr;
    QComboBox* m_fillTransform = nullptr;
    QComboBox* m_lineTransform = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browseTemplate = nullptr;
    QComboBox* m_smoothing = nullptr;
    QPushButton* m_lineSettings = nullptr;
    QPushButton* m_labelSettings = nullptr;
};
