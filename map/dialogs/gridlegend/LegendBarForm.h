#pragma once
// The inputs of a grid's colour-bar legend that the plan map's "Load Grid
// Legend" and the section map's "Map Legend" share: title, text size,
// decimals, the bar's size and upper left corner (typed, or taken from a
// dragged rectangle), its style, interval lines, rounding and labels; their
// lists and defaults, their checks, how they are remembered in a map
// settings file and how they are written into a CLegend. The dialogs keep
// the grid list, the marquee and what OK does with the page.
#include "map/model/Geometry.h"

#include <QString>

#include <cstdint>

class CZoralDialogEx;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zr::items {
class CLegend;
}

namespace zr::model {
class ZrBase;
class ZrGrid;
} // namespace zr::model

namespace zr::mapdlg {

class MapDialogSettings;

// The typed values, as OK reads them.
struct LegendBarValues {
    QString title;
    double fontSize = 2.0;
    std::int32_t decimals = 0;
    double heightMm = 0.0;
    double widthMm = 0.0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t style = 0;
    std::int32_t intervalLine = 1;
    std::int32_t rounding = 0;
    std::int32_t labelCount = 10;
    std::int32_t labelEnds = 0;
};

class LegendBarForm {
public:
    // What differs between the dialogs: the labels of some rows, the
    // default rounding and how the interval-line choice is remembered.
    struct Options {
        QString widthLabel;
        QString xLabel;
        QString labelEndsLabel;
        int defaultRounding = 0;
        // The chosen entry's text instead of its position.
        bool intervalLineAsText = false;
    };

    // The list of the grid layers the legend can explain, a child of
    // `dialog`, as the first row of `form` (before the form's own rows).
    static QComboBox* AddGridList(CZoralDialogEx& dialog, QFormLayout& form);

    // Makes the controls (children of `dialog`) and adds their rows to
    // `form`, and the marquee button's row last.
    LegendBarForm(CZoralDialogEx& dialog, QFormLayout& form, Options options);

    // The lists with their entries and every field at its default.
    void Reset();
    // The remembered inputs (the grid list is the dialog's).
    void Apply(const MapDialogSettings& settings);
    void Remember(MapDialogSettings& settings) const;
    // Registers the checks of every field on the dialog (after the grid
    // list's), without clearing the earlier ones.
    void AddChecks(CZoralDialogEx& dialog) const;
    // The values once the checks passed; false (after telling the user) when
    // a number is not finite.
    bool Read(LegendBarValues& values, QWidget* parent) const;
    // What OK does first: the dialog's checks start over with the grid
    // list's (something must be chosen) and the form's, run, and the
    // values are read; false when a check or a number fails.
    bool CheckAndRead(CZoralDialogEx& dialog, QComboBox* gridList, LegendBarValues& values) const;
    // The grid layer the list's chosen entry names by its key on `page`,
    // looked up anew because the layer may have left the page while the
    // dialog was open; null when nothing is chosen or it is gone.
    static zr::model::ZrGrid* ChosenGrid(const zr::model::ZrBase* page, const QComboBox& gridList);
    // A rectangle on the page (centimetres): its upper left corner and its
    // size in millimetres.
    void ShowRectangle(const zr::model::D2DBox& rect);
    // Writes the values into the legend's layout fields (size in
    // centimetres); its grid, lists and features stay.
    static void WriteInto(zr::items::CLegend& legend, const LegendBarValues& values);

    QLineEdit* title = nullptr;
    QLineEdit* fontSize = nullptr;
    QLineEdit* decimals = nullptr;
    QLineEdit* barHeight = nullptr;
    QLineEdit* barWidth = nullptr;
    QLineEdit* x = nullptr;
    QLineEdit* y = nullptr;
    QComboBox* style = nullptr;
    QComboBox* intervalLine = nullptr;
    QComboBox* rounding = nullptr;
    QLineEdit* labelCount = nullptr;
    QComboBox* labelEnds = nullptr;
    QPushButton* marquee = nullptr;

private:
    Options m_options;
};

} // namespace zr::mapdlg
