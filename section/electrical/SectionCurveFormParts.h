#pragma once
// The pieces the sounding-curve dialogs (decay curves, comparison maps,
// single-point curves) share beyond the section dialogs' common inputs
// (SectionLineInputs.h, which every section dialog shares, holds the numbers
// shown back from a layer, the check that a layer's columns still exist and
// the message box without a caption of its own): the line list in storage
// order, the array lists, the plain colour choice and the dialogs' buttons.
#include "section/dialogs/SectionLineInputs.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;
class ZrLine;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

// Refills `lines` with the database's lines in storage order (the text the
// line's full name, the item data its index). The current line is chosen
// when `selectCurrent` and the database has one, else no entry.
void FillDatabaseLines(ZrDataBase* db, QComboBox* lines, bool selectCurrent);

// The line index (item data) of the chosen entry; -1 for none.
int ChosenLineIndex(const QComboBox* lines);
// Chooses the entry of line index `line`; without one the list is left as
// it is.
void ChooseLineIndex(QComboBox* lines, int line);

// The array labels of the line's channels, each once (the first spelling,
// labels compared ignoring case), in the order of their first element.
QStringList LineArrayLabels(ZrLine& line);
// Appends every label to every list (item data 1: an array) and leaves the
// lists without a choice.
void FillArrayLabelLists(const QStringList& labels, std::initializer_list<QComboBox*> lists);

// The program's colour chooser on a 0x00BBGGRR colour; true, with `color`
// replaced, when the user chose one.
bool PickPlainColor(std::uint32_t& color, QWidget* parent);
// The same, a chosen colour also shown on `shown`.
bool PickPlainColor(std::uint32_t& color, zr::ZrColorButton* shown, QWidget* parent);

// A logarithmic axis's row of a two-column form: the check box in `column`,
// then the labelled base (and `abs`, when given) across the next two.
void PutLogRow(QGridLayout* form, QWidget* parent, int row, int column, QCheckBox* log, QLineEdit* base,
               QCheckBox* abs = nullptr);

// A chart creation dialog's buttons under its form, with their icons: a new
// map (`newMap`'s text and tip), the current map (`currentMap`'s text, the
// default; without a tip of its own it says it draws into the current
// section map) and Cancel, which rejects the dialog; each given its control
// id.
struct ChartMapButtonText {
    int id;
    QString text;
    QString tip;
};
struct ChartMapButtons {
    QPushButton* newMap = nullptr;
    QPushButton* currentMap = nullptr;
};
ChartMapButtons AddChartMapButtons(QDialog* dialog, QLayout* form, const ChartMapButtonText& newMap,
                                   const ChartMapButtonText& currentMap);

// A chart property dialog's buttons under its form, with their icons: Apply
// (the default, its tip `applyTip`), returned, and Cancel, which rejects the
// dialog.
QPushButton* AddChartApplyButtons(QDialog* dialog, QLayout* form, const QString& applyTip);

} // namespace zr::section
