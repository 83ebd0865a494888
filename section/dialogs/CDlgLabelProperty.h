#pragma once
// "Label Properties": the title block of a section page, its twelve texts
// and its style. "Simple" (the compact block) shows only the map name, the
// map number and the order; the other texts stay editable under "Standard"
// and are kept either way.
#include "map/model/MapLabelInfo.h"
#include "section/dialogs/SectionSurroundDialog.h"

#include <QString>

#include <array>
#include <cstddef>

class QComboBox;
class QLineEdit;

namespace zr::items {
class CMapLabel;
}

namespace zr::section {

class CDlgLabelProperty : public SectionSurroundDialog {
    Q_OBJECT
public:
    static constexpr int kStyleList = 2024;
    static constexpr int kTextCount = 12;
    // The edits' ids in the order of the block's texts (MapLabelInfo).
    static constexpr std::array<int, kTextCount> kTextIds = {2208, 1704, 2210, 2212, 2214, 2216,
                                                             2217, 2211, 2213, 2215, 2218, 2219};

    explicit CDlgLabelProperty(int mode, QWidget* parent = nullptr);
    ~CDlgLabelProperty() override;

    // The styles ("Simple" chosen), the item's texts and style, then the
    // style rule.
    void OnInitDialog() override;
    // The style rule: "Simple" leaves only Map Name, Map No. and Order
    // enabled, "Standard" all twelve.
    void OnStyleChange();
    // Places the block in the marked range (create) or refills the item
    // (edit); no input checks.
    bool OnBnClickedOk() override;

    // The texts as the edits hold them, in MapLabelInfo's order.
    MapLabelInfo Texts() const;
    QLineEdit* TextEdit(int index) const { return m_texts[static_cast<std::size_t>(index)]; }
    QComboBox* StyleList() const { return m_style; }

    zr::items::CMapLabel* m_pGroup = nullptr; // edit mode; not owned

private:
    std::array<QLineEdit*, kTextCount> m_texts{};
    QComboBox* m_style = nullptr;
};

} // namespace zr::section
