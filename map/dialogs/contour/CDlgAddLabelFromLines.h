#pragma once
// "Add Contour Labels Based on Contours" ("Custom Label"): labels the lines
// of a contour layer where the lines of another layer of the same map cross
// them, so that the user puts labels where guide lines were drawn. OK
// records the contour layer in the page's undo history (one step takes all
// the labels of the run off again), labels it, remembers the inputs in the
// project's map settings and closes.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

class QComboBox;
class QLineEdit;

namespace zr {
class CMapDoc;
}
namespace zr::model {
class ZrBasemap;
}

class CDlgAddLabelFromLines : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgAddLabelFromLines(QWidget* parent = nullptr);

    // The map whose page is labelled (its edits run in the document's edit
    // scope); a page without a document for tests.
    void SetMapDocument(zr::CMapDoc* doc);
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The project's map settings file and the project folder; without a
    // file nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // Fills the lists from the page and the edits from their defaults, then
    // what the settings remember.
    void Initialize();

    // Checks, labels and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    QComboBox* ContourList() const { return m_contour; }
    QComboBox* LineList() const { return m_line; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* SizeEdit() const { return m_size; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }

    // The settings section the dialog remembers its inputs in.
    static QString SettingsSection() { return QStringLiteral("AddLabelFromLines"); }

private:
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    QComboBox* m_contour = nullptr;
    QComboBox* m_line = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_decimals = nullptr;
};
