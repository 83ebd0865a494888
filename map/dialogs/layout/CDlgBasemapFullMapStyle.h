#pragma once
// "Basemap Detail Settings", the base-map wizard's second step: the north
// arrow's style and azimuth and the reference grid's settings, which it
// edits in the wizard's own block. "<Previous" keeps the grid settings and
// goes back; "Next>" keeps them, asks when the plane spacing is far from the
// automatic one, takes the north arrow and remembers it in the project's
// map settings. It ends with document::kDetailsCancel, kDetailsBack or
// kDetailsNext as its result.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace zr::document {
struct BaseMapDetails;
}
namespace zr::model {
class ZrBase;
}
namespace zr::layout {
class MeshLineSettingsBlock;
}

class CDlgBasemapFullMapStyle : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgBasemapFullMapStyle(QWidget* parent = nullptr);
    ~CDlgBasemapFullMapStyle() override;

    // The page the automatic spacings are worked out for.
    void SetPage(const zr::model::ZrBase* page) { m_page = page; }
    // The wizard's settings the dialog edits; they must outlive it.
    void SetDetails(zr::document::BaseMapDetails* details) { m_details = details; }
    // Where the north arrow is remembered; without a file it is not.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // Shows the grid settings and the remembered north arrow. Runs again
    // every time the dialog is shown, so accepted values reappear.
    void Initialize();

    // The buttons; each true when the dialog closed.
    bool OnPrevious();
    bool OnNext();
    void OnCancel();
    // Enter goes on as "Next>" does.
    void accept() override;

    QComboBox* NorthArrowStyleList() const { return m_arrowStyle; }
    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    zr::layout::MeshLineSettingsBlock* Block() const { return m_block; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CheckInputs();
    // Asks about a plane spacing below a tenth or above ten times the
    // automatic one; true to go on.
    bool SpacingAccepted();

    const zr::model::ZrBase* m_page = nullptr;
    zr::document::BaseMapDetails* m_details = nullptr;
    QString m_iniPath;
    QString m_projectFolder;
    zr::mapdlg::MapDialogSettings m_settings;

    QComboBox* m_arrowStyle = nullptr;
    QLineEdit* m_azimuth = nullptr;
    zr::layout::MeshLineSettingsBlock* m_block = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};
