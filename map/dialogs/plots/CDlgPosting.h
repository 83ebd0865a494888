#pragma once
// "Label Value": the values of one database column written as text labels
// at the X/Y positions of the selected lines. OK fills one PostingParam, the
// posting layer's own settings record, and builds the layer
// "Label_<database>_<column>" apart from the page; it takes its place only
// when the build finished. A refused input, a declined replace question, a
// failed or a cancelled build keeps the dialog open with the page as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/items/CPosting.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class ZrDataBase;

namespace zr {
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class ZrBasemap;
}

class CDlgPosting : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgPosting(QWidget* parent = nullptr);
    ~CDlgPosting() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    void SetMapDocument(zr::CMapDoc* doc);
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // Column lists and defaults, then what the settings remember. Without a
    // database or a current line the controls stay empty.
    void Initialize();

    bool OnOK();
    void accept() override;

    // The record the controls give (mask column = its choice - 1, no text).
    zr::items::PostingParam ReadControls() const;
    // The layer placed by the last successful OK.
    zr::items::CPosting* PlacedLayer() const { return m_placed; }

    void SetLabelColor(std::uint32_t color);
    std::uint32_t LabelColor() const { return m_labelColor; }
    void OnLabelColor();

    QComboBox* LabelColumnList() const { return m_column; }
    QComboBox* MaskColumnList() const { return m_mask; }
    QLineEdit* SizeEdit() const { return m_size; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* DirectionList() const { return m_direction; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QComboBox* LocationList() const { return m_location; }
    QLineEdit* HorizontalOffsetEdit() const { return m_hOffset; }
    QLineEdit* VerticalOffsetEdit() const { return m_vOffset; }
    QLineEdit* BaseEdit() const { return m_base; }
    QComboBox* DrawNullList() const { return m_drawNull; }
    zr::ZrColorButton* LabelColorButton() const { return m_colorButton; }

private:
    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    std::uint32_t m_labelColor = 0;
    zr::items::CPosting* m_placed = nullptr;

    QComboBox* m_column = nullptr;
    QComboBox* m_mask = nullptr;
    QLineEdit* m_size = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_direction = nullptr;
    QLineEdit* m_angle = nullptr;
    QComboBox* m_location = nullptr;
    QLineEdit* m_hOffset = nullptr;
    QLineEdit* m_vOffset = nullptr;
    QLineEdit* m_base = nullptr;
    QComboBox* m_drawNull = nullptr;
};
