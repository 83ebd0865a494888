#pragma once
// "Redraw Mesh Lines": the reference grid of an existing map, plane mesh and
// graticule, edited in the caller's settings block. OK checks and stores
// every control; the colour buttons write into the block at once, so a
// caller that is cancelled discards its block.
#include "libs/dialogex/CZoralDialogEx.h"

namespace zr::items {
struct MeshLineParam;
}
namespace zr::model {
class ZrBase;
}
namespace zr::layout {
class MeshLineSettingsBlock;
}

class CDlgReDrawGrid : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgReDrawGrid(QWidget* parent = nullptr);
    ~CDlgReDrawGrid() override;

    // The caller's settings, which must outlive the dialog.
    void SetParam(zr::items::MeshLineParam* param) { m_param = param; }
    // The page the automatic spacings are worked out for.
    void SetPage(const zr::model::ZrBase* page) { m_page = page; }
    // Shows the settings.
    void Initialize();

    // Checks and stores; true when the dialog may close.
    bool OnOK();
    void accept() override;

    zr::layout::MeshLineSettingsBlock* Block() const { return m_block; }

private:
    zr::items::MeshLineParam* m_param = nullptr;
    const zr::model::ZrBase* m_page = nullptr;
    zr::layout::MeshLineSettingsBlock* m_block = nullptr;
};
