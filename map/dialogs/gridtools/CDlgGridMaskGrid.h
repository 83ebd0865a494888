#pragma once
// "Clip Grid according to the Outline of Another Grid": one open grid (the
// clip grid) cut to the valid data of another (the reference grid), or to
// what lies outside it, written as a new grid file. OK runs the clip with
// the main frame's progress display while the dialog is hidden; the dialog
// closes as accepted only when the output was written (OutputPath), and
// the caller then opens it.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

#include <QString>
#include <QStringList>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr::gridtools {

class CDlgGridMaskGrid : public CZoralDialogEx {
    Q_OBJECT
public:
    // Where the dialog keeps its inputs in the project's map settings file.
    static constexpr const char* kSettingsSection = "Map_GridMaskGrid";

    explicit CDlgGridMaskGrid(QWidget* parent = nullptr);

    // The open grids' full paths, in list order; an empty list changes
    // nothing. Set before Initialize.
    void SetGridList(const QStringList& paths);
    // The folder the output name is put in (the project folder) until
    // Browse chooses another.
    void SetOutputFolder(const QString& folder);
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The frame whose progress display the clip reports to (none: silent),
    // and the document kept busy meanwhile (the map the command came from),
    // so no command starts on it while the progress lets events through.
    void SetFrame(CMainFrame* frame, const void* busyDocument = nullptr)
    {
        m_frame = frame;
        m_busyDocument = busyDocument;
    }
    // Fills the lists and applies the remembered inputs.
    void Initialize();

    // OK's work; false keeps the dialog open. On true the dialog has been
    // closed: accepted when the output was written, else rejected.
    bool OnOK();
    void accept() override;

    QString OutputPath() const { return m_outputPath; }
    // The clip grid's path as OK took it.
    QString ClipPath() const { return m_clipPath; }
    QString OutputFolder() const { return m_outputFolder; }
    QComboBox* ReferenceList() const { return m_reference; }
    QComboBox* ClipList() const { return m_clip; }
    QComboBox* ModeList() const { return m_mode; }
    QLineEdit* OutputEdit() const { return m_output; }
    QPushButton* BrowseButton() const { return m_browse; }

private:
    void OnBrowse();
    void StoreSettings();

    QStringList m_grids;
    QString m_outputFolder;
    QString m_outputPath;
    QString m_clipPath;
    CMainFrame* m_frame = nullptr;
    const void* m_busyDocument = nullptr;
    mapdlg::MapDialogSettings m_settings;
    QComboBox* m_reference = nullptr;
    QComboBox* m_clip = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_output = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace zr::gridtools
