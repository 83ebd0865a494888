#pragma once
// Chooses a set of layers of a map by moving them between two lists: the
// layers offered on the left, the chosen ones, in order, on the right. The
// mask dialogs open it from their "Select" button with their current layer
// set and take the chosen set back on OK.
#include "database/pickers/CDualListDialog.h"

#include <utility>
#include <vector>

namespace zr::model {
class CBaseGroup;
class ZrBase;
} // namespace zr::model

namespace zr::mask {

class CDlgGroupSelection : public CDualListDialog {
    Q_OBJECT
public:
    explicit CDlgGroupSelection(QWidget* parent = nullptr);

    // Set before Initialize: the map whose layers are offered, whether only
    // layers with a mask are (not 0), and the layers chosen already (shown
    // on the right whatever the flag).
    void SetMap(const model::ZrBase* map) { m_map = map; }
    void SetMaskedOnly(int maskedOnly) { m_maskedOnly = maskedOnly; }
    void SetChosen(std::vector<const model::CBaseGroup*> layers) { m_chosen = std::move(layers); }
    void Initialize();

    // After OK: the layers of the right-hand list, top to bottom.
    const std::vector<const model::CBaseGroup*>& Chosen() const { return m_chosen; }

    // False (after the message) when nothing is chosen: the dialog stays.
    bool OnOK();
    void accept() override;

private:
    void AddLayer(QListWidget* list, const model::CBaseGroup* layer);

    const model::ZrBase* m_map = nullptr;
    int m_maskedOnly = 0;
    std::vector<const model::CBaseGroup*> m_chosen;
};

} // namespace zr::mask
