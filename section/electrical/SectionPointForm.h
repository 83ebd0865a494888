#pragma once
// The form the single-sounding editor and its properties dialog share: the
// line and its soundings, the horizontal and vertical arrays with their
// elements and logarithms, and the curve and point styles, with the
// handlers that keep them in step. The editor adds the group name and the
// reference mesh; the properties dialog the database, the absolute values
// and the smoothing. Every handler is public so that the dialogs are driven
// without exec(). The inputs both sounding-chart forms have are
// SoundingChartForm's.
#include "section/electrical/SoundingChartForm.h"
#include "section/layers/CSectionPoint.h"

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

class SectionPointForm : public SoundingChartForm {
    Q_OBJECT
public:
    // Control ids beside the shared ones.
    static constexpr int kPointList = 1357;
    static constexpr int kSmooth = 2354;
    static constexpr int kMeshMode = 2231;
    static constexpr int kMeshColor = 2184;
    static constexpr int kMeshSize = 2345;
    static constexpr int kXMeshLength = 1155;
    static constexpr int kYMeshLength = 1159;

    // The point list: "1" to "n" for the n soundings of the chosen line, the
    // first chosen; then as OnSelchangePoint.
    void OnSelchangeLine() override;
    // Map name := "Single Point Section Curve_<line>|<k + 1>" for entry k;
    // then what the dialog does with a chosen sounding.
    void OnSelchangePoint();
    // The chosen array's elements in the current line, all of them.
    void OnSelchangeXAxis() override;
    void OnSelchangeYAxis() override;
    // The element picker on the chosen array; OK takes its choice.
    void OnXArrayUnit() override;
    void OnYArrayUnit() override;
    // Each base field (and the editor's mesh length, the properties dialog's
    // absolute value) is enabled exactly while its box is ticked.
    void OnXLog() override;
    void OnYLog() override;

    std::vector<int> m_arrXChannel;
    std::vector<int> m_arrYChannel;

    // Its own controls (the mesh only in the editor, the smoothing only in
    // the properties dialog).
    QComboBox* m_pointList = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_meshMode = nullptr;
    zr::ZrColorButton* m_meshColor = nullptr;
    QLineEdit* m_meshSize = nullptr;
    QLineEdit* m_xMeshLength = nullptr;
    QLineEdit* m_yMeshLength = nullptr;

protected:
    enum class Kind { Editor, Property };
    SectionPointForm(Kind kind, QWidget* parent);

    // The fixed lists and fields with their first-shown values.
    void FillFixedLists();
    // Refills the point list for database line `line` ("1" to "n"), the
    // first entry chosen; false when the database has no such line.
    bool FillPoints(int line);
    // The array labels of the current line into both axis lists (none
    // chosen).
    void FillAxisLists();
    // The database line index of the chosen line entry; -1 for none.
    int ChosenLine() const;
    // The block's fields the form shows; the editor's mesh fields only where
    // it has them, the absolute values and smoothing only where the
    // properties dialog has them (else 0).
    void CollectParam(SectionPointParam& out) const;
    // Registers the checks of the line, the sounding, both axes (with the
    // decade lengths beside a logarithmic axis when `meshLengths`) and the
    // curve's type and width, in the order every check of the dialogs
    // starts with.
    void AddSoundingChecks(bool meshLengths);
    // Called by OnSelchangePoint once the map name is set.
    virtual void PointChosen() {}

private:
    void BuildForm(Kind kind);
};

} // namespace zr::section
