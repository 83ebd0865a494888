#pragma once
// The form the section comparison map's creation and property dialogs
// share: the line and its chosen points with their numbering channel, the
// two arrays with their chosen elements, logarithms and absolute values, and
// the curve and point styles, with the handlers that keep them in step. The
// creation dialog adds the group name; the property dialog the database and
// the inverted vertical axis. Every handler is public so that the dialogs
// are driven without exec(). The inputs both sounding-chart forms have are
// SoundingChartForm's.
#include "section/electrical/SectionPointContrastJob.h"
#include "section/electrical/SoundingChartForm.h"

#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

class SectionPointContrastForm : public SoundingChartForm {
    Q_OBJECT
public:
    // Control ids beside the shared ones.
    static constexpr int kPointId = 2309;
    static constexpr int kPointText = 2300;
    static constexpr int kSelectPoints = 2301;
    static constexpr int kCurveSmooth = 2354;
    static constexpr int kShowPointId = 1381;
    static constexpr int kYInvert = 1401;

    // Every point of the chosen line, shown as "All".
    void OnSelchangeLine() override;
    // The map name from both arrays once both are chosen, and every element
    // of the chosen array.
    void OnSelchangeXAxis() override;
    void OnSelchangeYAxis() override;
    // The point picker on the chosen line, numbered as "Point No. Selection"
    // says; OK takes its choice. An empty choice is told at once.
    void OnSelectPoints();
    // The element picker on the chosen array; OK takes its choice.
    void OnXArrayUnit() override;
    void OnYArrayUnit() override;
    // Each base and "Absolute Value" box is enabled exactly while its log box
    // is ticked.
    void OnXLog() override;
    void OnYLog() override;

    // "All" when every point of the chosen line is chosen, else the chosen
    // points in braces ("{2,5,9}"); empty without points.
    QString PointSelectionText() const;

    std::vector<int> m_arrPoint;
    std::vector<int> m_arrXColumn;
    std::vector<int> m_arrYColumn;

    // Its own controls (the inverted axis only in the property dialog).
    QComboBox* m_pointId = nullptr;
    QLineEdit* m_pointText = nullptr;
    QPushButton* m_selectPoints = nullptr;
    QComboBox* m_curveSmooth = nullptr;
    QComboBox* m_showPointId = nullptr;
    QComboBox* m_yInvert = nullptr;

protected:
    enum class Kind { Creation, Property };
    SectionPointContrastForm(Kind kind, QWidget* parent);

    // The fixed lists and fields with their first-shown entries and the two
    // default colours.
    void FillFixedLists();
    // The lines of the database, the first one chosen.
    void FillLineList();
    // "Point No. Selection" ("Reference Point", chosen, then every channel of
    // the current line) and the two array lists (each label once,
    // ignoring case, in channel order; none chosen). Empty without a current
    // line.
    void FillChannelLists();
    // Shows the chosen points (PointSelectionText).
    void ShowPointSelection();
    // Registers and runs the checks every build starts with; false keeps the
    // dialog open.
    bool CheckForm();
    // The inputs as the layer takes them; false, with the message shown, when
    // no point is chosen.
    bool CollectForm(SectionPointContrastSettings& out);

private:
    void BuildForm(Kind kind);
    void AxisChanged(QComboBox* list, QPushButton* unit, std::vector<int>& channels);
    void ArrayUnit(QComboBox* list, std::vector<int>& channels);
};

} // namespace zr::section
