#pragma once
// "Single Point Array Section Curve Editing": the array sounding curve of
// one record of the active line database (the elements of one array against
// those of another) in an editing chart. The user steps through the
// soundings of every line, drags vertices, writes the edited curves back
// into the database ("Sync to Database", the only write, after its
// question) and draws the sounding's chart into a section map ("Display to
// Section Map"), the inputs remembered in the database's settings after a
// display.
//
// The caller constructs the dialog on a database, installs how it reaches
// its section maps (SetTargets) and how the database window shows written
// lines (SetLinesWritten), calls OnInitDialog() and runs it.
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionPointForm.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QResizeEvent;
class ZrDataBase;

namespace zr::section {

class CSecChartPointEdit;

class CDlgSectionPointEdit : public SectionPointForm, public SectionChartBuildHooks {
    Q_OBJECT
public:
    static constexpr int kCaption = 2296;
    static constexpr int kChart = 2295;
    static constexpr int kLastPoint = 2293;
    static constexpr int kNextPoint = 2294;
    static constexpr int kRefresh = 2299;
    static constexpr int kHelp = 1946;
    static constexpr int kDisplay = 2298;
    static constexpr int kSync = 1;

    explicit CDlgSectionPointEdit(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionPointEdit() override;

    // Told the database lines "Sync to Database" wrote (ascending), so that
    // the database window shows the new values.
    using LinesWritten = std::function<void(const std::vector<int>& lines)>;
    void SetLinesWritten(LinesWritten written) { m_linesWritten = std::move(written); }

    // False without a database. Opens on the first sounding of the line the
    // settings name (else the first line) and, when both axes can be chosen
    // (remembered, or the line's first two arrays), shows its curve.
    bool OnInitDialog();
    void LoadSettings();
    void SaveSettings();

    // Shows the chosen sounding in the chart with the chart's present
    // configuration.
    void ShowCurve();
    // The previous / next sounding, across lines; nothing before the first
    // sounding of the first line or after the last of the last.
    void OnLastPoint();
    void OnNextPoint();
    // Applies the inputs to the chart and shows the sounding; the chart's
    // cache of edited curves is dropped when either axis's element list
    // differs from the chart's (or both are empty).
    void OnRefresh();
    void OnMeshColor();
    // "Sync to Database": after its question, writes every cached curve.
    void OnBnClickedOk();
    // "Display to Section Map": asks for the current or a new map.
    void OnDisplayToMap();
    void DisplayInCurrentMap();
    void DisplayInNewMap();

    int m_nLineSel = -1;
    int m_nPoint = -1;
    bool m_bInitialized = false;
    std::uint32_t m_clrMesh = 0xFFFF14;

    CSecChartPointEdit* m_chart = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_lastButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_displayButton = nullptr;
    QPushButton* m_syncButton = nullptr;

protected:
    void PointChosen() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool CheckRefresh();
    bool CheckDisplay();
    void Display(SectionTarget target);
    // Chooses line entry `entry` and refills its soundings, the given one
    // chosen (-1: the last).
    bool StepTo(int entry, int point);

    LinesWritten m_linesWritten;
};

} // namespace zr::section
