#pragma once
// "Save Color Template as": writes one colour bar of the map as a colour file
// whose format follows the file's extension (.vel, .clr, .lvl, .tbl).
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/ColorTemplateExport.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgColorSaveAs : public CZoralDialogEx {
    Q_OBJECT
public:
    // The colour bars offered, in the order listed; the first is selected.
    explicit CDlgColorSaveAs(std::vector<zr::ColorLegendEntry> legends, QWidget* parent = nullptr);

    // The palette that numbers the ".vel" colours (loaded from the program
    // folder at construction).
    void SetPalette(zr::ColorPalette palette) { m_palette = std::move(palette); }
    // The folder a typed name is taken in; empty means the current folder.
    void SetFolder(const QString& folder) { m_folder = folder; }
    QString Folder() const { return m_folder; }

    void OnBrowse();
    // True when the file was written and the dialog accepted.
    bool OnOK();
    QString WrittenPath() const { return m_written; }

    QComboBox* LegendList() const { return m_legend; }
    QLineEdit* FileEdit() const { return m_file; }

private:
    std::vector<zr::ColorLegendEntry> m_legends;
    zr::ColorPalette m_palette;
    QString m_folder;
    QString m_written;
    QComboBox* m_legend = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
};
