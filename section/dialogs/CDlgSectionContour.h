#pragma once
// "Draw Section Contours": the contour lines of a section grid as the one
// "Section Contours" layer of the grid's view. CDlgSectionContour creates
// that layer (or rebuilds it when the view has one) and remembers its inputs
// in the section map's settings file; CDlgSectionContourProperty rebuilds a
// contour layer with the settings it holds and neither reads nor writes the
// settings file.
//
// The caller constructs the dialog, sets the public members, calls
// OnInitDialog() and runs it (ZrModalDialog). Every handler is public so the
// dialogs are driven without exec(). OK builds: a successful build closes
// the dialog accepted; a failed one says so and closes it rejected, the page
// as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/dialogs/SectionContourBuild.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CContourLevelListCtrl;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CSectionContour;
class CSectionGrid;

// What the two contour dialogs share: controls, level list, template,
// level proposals and the label settings.
class CDlgSectionContourBase : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGridList = 2483;
    static constexpr int kSmoothing = 1368;
    static constexpr int kColorScheme = 1403;
    static constexpr int kTemplate = 1145;
    static constexpr int kBrowse = 1511;
    static constexpr int kTransform = 1404;
    static constexpr int kGrades = 1146;
    static constexpr int kAutogenerate = 2484;
    static constexpr int kLevelList = 2482;
    static constexpr int kLabelSettings = 2485;
    // Level list columns.
    static constexpr int kColId = 0;
    static constexpr int kColValue = 1;
    static constexpr int kColColor = 2;
    static constexpr int kColLabel = 3;
    static constexpr int kColWidth = 4;
    // "Single Color": every proposed row's colour (red = green = blue = 20).
    static constexpr std::int32_t kSingleColor = 1315860;
    // More grades than this cannot make a usable list; the user is told.
    static constexpr int kMostGrades = 1000000;

    ~CDlgSectionContourBase() override;

    // "Browse": the template file; its folder and name are kept apart.
    void OnBrowseTemplate();
    // Fills the level list from the selected grid's values; false when a
    // check failed, the user declined or nothing could be proposed.
    bool OnAutogenerate();
    // Runs "Label Settings" on the six label members; OK takes them back.
    void OnLabelSettings();
    // The list's colour-scheme flag follows "Color Scheme".
    void OnColorSchemeChange();
    virtual void OnBnClickedOk() = 0;
    void accept() override { OnBnClickedOk(); }

    // The grid layer of the selected entry of the grid list; null for none.
    CSectionGrid* SelectedGrid() const;

    zr::model::ZrSecBasemap* m_pSecMap = nullptr;
    // The document of the page, for its edit scope, busy mark and modified
    // flag; may be null (a page alone).
    zr::ZrPageDocument* m_pDoc = nullptr;
    double m_dLabelSize = 1.0;
    QString m_strLabelFont = QStringLiteral("Arial");
    std::int32_t m_nLabelColor = 0;
    int m_nLabelBold = 0;
    int m_nLabelDecimal = 0;
    int m_nLabelType = 1;
    QString m_strTblName;
    QString m_strTblDir;

    QComboBox* m_gridList = nullptr;
    QComboBox* m_smoothing = nullptr;
    QComboBox* m_colorScheme = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_grades = nullptr;
    QPushButton* m_autogenerate = nullptr;
    CContourLevelListCtrl* m_levelList = nullptr;
    QPushButton* m_labelSettings = nullptr;
    QPushButton* m_ok = nullptr;

protected:
    CDlgSectionContourBase(const QString& okText, QWidget* parent);

    // The default choices and texts (before settings or a layer fill them).
    void SetDefaults();
    // Adds a grid-list entry for a section grid layer.
    void AddGridEntry(const QString& text, CSectionGrid* grid);
    // The controls' checks of OK; false keeps the dialog open.
    bool CheckForBuild();
    // The template's full path: the name with ".tbl" made sure of.
    QString TemplatePath();
    // Everything the layer is given, from the controls and members.
    SectionContourSettings SettingsFromControls();
    // One row of the level list.
    void AddRow(const QString& value, const QString& color, const QString& label, const QString& width);
    // Builds with the settings; false after a failure (told to the user).
    // `edited` is the layer of the property path, null for creation.
    SectionContourOutcome Build(CSectionContour* edited);
    // What the caption of a missing template message says.
    virtual QString MissingTemplateText(const QString& path) const = 0;

    // The number of levels the user agreed to build (a proposal of more than
    // kLevelsAskAbove asks once).
    long long m_levelsAccepted = 0;
};

class CDlgSectionContour : public CDlgSectionContourBase {
    Q_OBJECT
public:
    explicit CDlgSectionContour(QWidget* parent = nullptr);
    ~CDlgSectionContour() override;

    void OnInitDialog();
    void OnBnClickedOk() override;
    void LoadSettings();
    void SaveSettings();

    // The grid layer to preselect; may be null.
    zr::model::CBaseGroup* m_pGridGroup = nullptr;

    // The "Section Contours" layer after a successful build.
    CSectionContour* BuiltLayer() const { return m_built; }

protected:
    QString MissingTemplateText(const QString& path) const override;

private:
    CSectionContour* m_built = nullptr;
};

class CDlgSectionContourProperty : public CDlgSectionContourBase {
    Q_OBJECT
public:
    explicit CDlgSectionContourProperty(QWidget* parent = nullptr);
    ~CDlgSectionContourProperty() override;

    void OnInitDialog();
    void OnBnClickedOk() override;

    // The contour layer edited; after a successful "Apply" the layer on the
    // page (an edit record puts a copy in the old one's place).
    CSectionContour* m_pGroup = nullptr;

protected:
    QString MissingTemplateText(const QString& path) const override;
};

// "%0.2f" with trailing zeros and then a trailing point removed.
QString ContourLevelText(double value);

} // namespace zr::section
