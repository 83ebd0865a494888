#pragma once
// "Import Section Image": the user chooses a section of the map, a picture
// and its registration file (".gcp"); OK places the picture into the
// section's view through ImportSectionImage. The inputs are written to the
// section map's settings file, section "SecImageImport".
//
// The caller sets m_pSecMap (and the document, for the edit scope and the
// modified flag), calls OnInitDialog() and runs the dialog. Every handler
// is public so that the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/dialogs/SectionImageImport.h"

#include <QString>

#include <utility>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CDlgSectionImageImport : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kSectionMap = 2443;
    static constexpr int kImageName = 1037;
    static constexpr int kImageBrowse = 2715;
    static constexpr int kGcpName = 1038;
    static constexpr int kGcpBrowse = 1512;
    static constexpr const char* kSettingsSection = "SecImageImport";

    explicit CDlgSectionImageImport(QWidget* parent = nullptr);
    ~CDlgSectionImageImport() override;

    void SetDocument(zr::ZrPageDocument* doc) { m_doc = doc; }
    // How the picture is resampled; empty: the GDAL rectification.
    void SetRectifier(SectionImageRectifier rectify) { m_rectify = std::move(rectify); }

    // Lists the map's sections that can place a picture ("view<-parent"),
    // selects the first; both folders become the project folder.
    void OnInitDialog();
    // Choose the picture; a registration file of the same name beside it
    // fills the registration box too.
    void OnBrowseImage();
    void OnBrowseGcp();
    // Checks the inputs and imports; the dialog ends with OK once the
    // picture is in the map and stays open (nothing changed) otherwise.
    void OnOK();

    // The section layer an entry of the list stands for.
    zr::model::CBaseGroup* SectionAt(int index) const;
    QString ImagePath() const;
    QString GcpPath() const;
    const SectionImageOutcome& LastOutcome() const { return m_outcome; }

    zr::model::ZrSecBasemap* m_pSecMap = nullptr;
    QString m_strImageFolder;
    QString m_strGcpFolder;

    QComboBox* m_sectionMap = nullptr;
    QLineEdit* m_imageName = nullptr;
    QLineEdit* m_gcpName = nullptr;

private:
    void SaveSettings();

    zr::ZrPageDocument* m_doc = nullptr;
    SectionImageRectifier m_rectify;
    SectionImageOutcome m_outcome;
};

} // namespace zr::section
