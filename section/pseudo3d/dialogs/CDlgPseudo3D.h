#pragma once
// "Pseudo3D Map": the list of sections of a pseudo-3-D map (each one line
// of a database as a resistivity-depth map, a section grid or section
// curves), the global settings, the OpenGL preview and Create, which makes
// the map on the section page handed in by the opening command.
//
// Every handler is public so the dialog is driven without exec(). The
// inputs are remembered in the section map's own settings file.
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/pseudo3d/Pseudo3DCreate.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

namespace zr::pseudo3d {

class CChartPseudo3D;

class CDlgPseudo3D : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kSectionList = 2440;
    static constexpr int kSectionNumber = 2474;
    static constexpr int kSectionType = 2443;
    static constexpr int kSetParameters = 2473;
    static constexpr int kAdd = 2265;
    static constexpr int kModify = 2266;
    static constexpr int kDelete = 2267;
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kXYLog = 2222;
    static constexpr int kXYBase = 2220;
    static constexpr int kZLog = 1498;
    static constexpr int kZBase = 2223;
    static constexpr int kAxisType = 2478;
    static constexpr int kTemplate = 2139;
    static constexpr int kBrowse = 2093;
    static constexpr int kTransform = 1403;
    static constexpr int kColorBar = 2445;
    static constexpr int kXScale = 2446;
    static constexpr int kYScale = 1711;
    static constexpr int kZScale = 1714;
    static constexpr int kInclination = 1712;
    static constexpr int kDeclination = 1713;
    static constexpr int kPreview = 2278;
    static constexpr int kChart = 2447;

    explicit CDlgPseudo3D(QWidget* parent = nullptr);
    ~CDlgPseudo3D() override;

    // Set by the opener: the page (nothing is loaded or saved without it)
    // and its document (the edit scope of Create; may be null).
    zr::model::ZrSecBasemap* Page = nullptr;
    zr::ZrPageDocument* Document = nullptr;

    std::vector<std::unique_ptr<Pseudo3DBase>> Sections;
    std::unique_ptr<Pseudo3DBase> WorkingSection;
    int CurrentSection = -1;
    QString TemplateFolder;
    QString TemplateName;
    int XYLog = 0;
    int ZLog = 0;
    double XYBaseLog = 10.0;
    double ZBaseLog = 10.0;
    int VerticalAxisType = 0;
    int Initialized = 0;

    // The open databases the section dialogs offer and the stored sections
    // are looked up among (by path, ignoring case).
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_databases = std::move(databases); }
    const std::vector<ZrDataBase*>& OpenDatabases() const { return m_databases; }
    // How the reading half of Preview and Create runs (tests: at once; a
    // runner answers false for a cancel). Empty: on a worker with progress.
    using Runner = std::function<bool(const std::function<void()>& work)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }
    // The database window kept busy while the lines are read.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    void OnInitDialog();
    void OnClickSectionList(int row);
    void OnSetParameters();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnXYLog();
    void OnZLog();
    void OnBrowse();
    // Preview: the sections built, classed and shown; the settings saved.
    // False when it stopped (a message told why).
    bool OnPreview();
    // Create: Preview's preparation, then the map on the page; the dialog
    // ends with OK. False when it stopped (the page as it was).
    bool OnCreate();
    bool CheckInputs();
    // Writes the angles into "Inclination" and "Declination".
    void ShowViewAngles(double inclination, double declination);
    void FillSectionList();
    void SaveSettings();
    void LoadSettings();

    CChartPseudo3D* PreviewChart() const { return m_chart; }
    // What the last Create did (its views when it was done).
    const Pseudo3DCreateResult& LastCreate() const { return m_lastCreate; }
    // The template file Preview and Create use (after ".tbl" was added to a
    // bare name).
    QString TemplatePath() const { return TemplateFolder + TemplateName; }

    // Controls.
    QTableWidget* m_list = nullptr;
    QLineEdit* m_sectionNumber = nullptr;
    QComboBox* m_sectionType = nullptr;
    QPushButton* m_setParameters = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QCheckBox* m_xyLog = nullptr;
    QLineEdit* m_xyBase = nullptr;
    QCheckBox* m_zLog = nullptr;
    QLineEdit* m_zBase = nullptr;
    QComboBox* m_axisType = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_transform = nullptr;
    QComboBox* m_colorBar = nullptr;
    QLineEdit* m_xScale = nullptr;
    QLineEdit* m_yScale = nullptr;
    QLineEdit* m_zScale = nullptr;
    QLineEdit* m_inclination = nullptr;
    QLineEdit* m_declination = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_create = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    // Preview's and Create's common preparation; false when it stopped.
    bool Prepare(bool forPreview);
    ZrDataBase* FindOpenDatabase(const QString& path) const;
    // The type combo's kind has a working set of that kind; else the message.
    bool WorkingSetMatches();

    CChartPseudo3D* m_chart = nullptr;
    Pseudo3DMapSettings m_settings;
    Pseudo3DCreateResult m_lastCreate;
    std::vector<ZrDataBase*> m_databases;
    Runner m_runner;
    const void* m_busyKey = nullptr;
};

} // namespace zr::pseudo3d
