#pragma once
// "Load Section Grid": existing grid files placed on a section map, each as
// a section grid layer in a map view of the file's name under one group
// view, with the colour transform and template the user chooses. The inputs
// are remembered in the section map's settings file.
//
// The caller sets m_pSecMap (and the document, for the edit scope and the
// modified flag), calls OnInitDialog() and runs the dialog. Every handler
// is public so that the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

class CDlgLoadSGrid : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kGridNames = 2234;
    static constexpr int kGridBrowse = 2235;
    static constexpr int kTransform = 2154;
    static constexpr int kTemplate = 2163;
    static constexpr int kTemplateBrowse = 2161;
    static constexpr int kSectionMap = 1355;
    // The section of the map's settings file.
    static constexpr const char* kSettingsSection = "Sec_LoadSGrid";

    explicit CDlgLoadSGrid(QWidget* parent = nullptr);
    ~CDlgLoadSGrid() override;

    // The section map's document (may stay null: no edit scope, no
    // modified flag) and what runs after layers were placed (a redraw).
    void SetDocument(zr::ZrPageDocument* doc) { m_doc = doc; }
    void SetFinish(std::function<void()> finish) { m_finish = std::move(finish); }

    void OnInitDialog();
    // Both do nothing without a section map or while it has no file (there
    // is no folder to keep the settings in).
    void LoadSettings();
    void SaveSettings();
    void OnBrowseGrid();
    void OnBrowseTemplate();
    void OnOK();

    // The settings file the dialog reads and writes; empty for none.
    QString SettingsPath() const;
    const zr::section::SectionBuildOutcome& LastOutcome() const { return m_outcome; }

    QString m_strGridDir;
    QStringList m_arrGridPath;
    QString m_strTblName;
    QString m_strTblDir;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr;

    QLineEdit* m_gridNames = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_template = nullptr;
    QComboBox* m_sectionMap = nullptr;

private:
    zr::ZrPageDocument* m_doc = nullptr;
    std::function<void()> m_finish;
    zr::section::SectionBuildOutcome m_outcome;
};
