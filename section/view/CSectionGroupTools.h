#pragma once
// The layer pane of section and integrated maps: the tree of the views and
// layers of the page shown in the active section window (the document puts
// its page here while its window is active), with check boxes that show and
// hide them, in-place renaming, the transparency slider of the current
// layer, a toolbar and context menus of the layer and view commands
// (delete, reorder, clone, copy, paste, movable flag, graphic editing,
// properties, new layers and views, adding sections to a section group).
//
// Selecting an item makes that layer or view the section view's current
// one. The order of sibling items is the drawing order. Every change of the
// page runs inside one edit scope of the document and, where it can be
// taken back, as one step of the page's history.
#include "map/model/ZrSecBasemap.h"
#include "map/pane/ZrLayerPaneBase.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct LayerClipboard;
class QTreeWidgetItem;

namespace zr::model {
class CBaseGroup;
} // namespace zr::model

namespace zr {

class CDlgSecView;
class CSecDoc;
struct ZrCommandState;

// Where the pane finds the section window it works on and the copy buffer.
struct SectionPaneHost {
    // The active child window's section view (null: none, or not a section window).
    std::function<CDlgSecView*()> activeView;
    std::function<LayerClipboard*()> clipboard;
};

// The paper of a section page as the paper settings show it: the page set-up
// (centimetres), the main view's frame size (its inner margins, centimetres)
// and frame colour (0x00BBGGRR).
struct SecPaperSettings {
    model::PageSetupParam page;
    double frameSize = 0.0;
    std::uint32_t frameColor = 0;
};

class CSectionGroupTools : public ZrLayerPaneBase {
    Q_OBJECT
public:
    // Command ids beside the shared ones.
    static constexpr int kCmdAddContours = 3;
    static constexpr int kCmdPaste = 6;
    static constexpr int kCmdViewProperties = 7;
    static constexpr int kCmdLayerProperties = 8;
    static constexpr int kCmdAddResistivityDepth = 20001;
    static constexpr int kCmdAddDecayCurve = 20002;
    static constexpr int kCmdAddSectionGrid = 20003;
    static constexpr int kCmdAddSectionCurve = 20004;
    static constexpr int kCmdCloneView = 33116;

    explicit CSectionGroupTools(SectionPaneHost host, QWidget* parent = nullptr);
    ~CSectionGroupTools() override;

    // After a rebuild: the page's current layer is selected again.
    void Redraw() override;

    // ---- operations for the section view ----
    // The user picked the layer on the page: its item is selected (or, when
    // it already is, the layer is made current again).
    void SelectLayer(model::CBaseGroup* group);
    // The same for a view, found by name and id.
    void SelectView(const QString& name, int viewId);
    // The layer of the selected item; null for a view item or none.
    model::CBaseGroup* GetSelectedLayer() const;
    // The item shown highlighted: the one last chosen in the tree (a layer,
    // a view, or "Base Map", which is highlighted without becoming current).
    QTreeWidgetItem* HighlightedItem() const;

    // The active section window's view and document; null when none.
    CDlgSecView* GetActiveView() const;
    CSecDoc* GetActiveDocument() const;
    // True without an active section window, view, document or page, or
    // while the page prints: the pane is inert then.
    bool IsActiveMapPrinting() const;

    // ---- commands and user actions (the widgets call these; tests too) ----
    void OnUpdateCommand(int id, ZrCommandState& state) override;
    void ToggleCheck(QTreeWidgetItem* item) override;
    bool RenameItem(QTreeWidgetItem* item, const QString& text) override;
    void OnItemDoubleClicked(QTreeWidgetItem* item) override;
    MenuEntries ContextMenuFor(QTreeWidgetItem* item) override;
    bool CanEditLabel(QTreeWidgetItem* item) const override;

    // ---- hooks the program fills (the dialogs live in other libraries) ----
    // A dialog on a layer; true when closed with OK.
    using LayerDialog = std::function<bool(CDlgSecView&, CSecDoc&, model::CBaseGroup&)>;
    // A dialog on a view of the page; true when closed with OK.
    using ViewDialog = std::function<bool(CDlgSecView&, CSecDoc&, int viewId)>;
    // "Properties" (8) of a layer type; the menu offers it for the types
    // that have one. After OK: modified, redraw.
    static void SetLayerPropertiesHandler(int groupType, LayerDialog dialog);
    // "Add Contours" (3) on a section grid layer; offered once set.
    static void SetAddContoursHandler(LayerDialog dialog);
    // "Add Features" (20001 .. 20004) into a section group view: the dialog
    // builds into the view in add-to-view mode and records what it made.
    static void SetAddFeaturesHandler(int commandId, ViewDialog dialog);
    // "Properties" (7) of a view other than the main one: the dialog applies
    // and records its result itself (renames through RenameView).
    static void SetViewPropertiesHandler(ViewDialog dialog);
    // "Paper Settings" (7) of the main view: the settings asked for, or
    // nullopt when cancelled. The pane applies them.
    static void SetPaperSettingsHandler(
        std::function<std::optional<SecPaperSettings>(const SecPaperSettings& current, QWidget* parent)> dialog);
    // "New Layer" (33044): -1 cancelled, 0 an empty layer was made (graphic
    // editing starts on it), any other value a view.
    static void SetNewLayerHandler(std::function<int(CDlgSecView&, CSecDoc&)> dialog);
    // Graphic editing of the view's current layer: begin, finish, whether
    // the view edits now, and ending a drawing tool in progress. Without
    // begin and finish "Edit" is off.
    static void SetGraphicEditHandlers(std::function<void(CDlgSecView&)> begin, std::function<void(CDlgSecView&)> finish,
                                       std::function<bool(const CDlgSecView&)> editing,
                                       std::function<void(CDlgSecView&)> endDrawingTool);
    // Makes a layer (null: none) or a view (id) the view's current one. The
    // defaults keep the layer on the page and the view id on the view.
    static void SetViewSelectionHandlers(std::function<void(CDlgSecView&, model::CBaseGroup*)> selectLayer,
                                         std::function<void(CDlgSecView&, int viewId)> selectView);
    // A layer about to leave the page (deleted, or with its view): the view
    // forgets it (multiple selection, previous layer).
    static void SetGroupLeavingHandler(std::function<void(CDlgSecView&, const model::CBaseGroup*)> forget);
    // The colour-template tool of a grid layer (22 or 32) with its legends'
    // refill; true when the user took new colours. Without it "GRD Palette"
    // does nothing.
    static void SetGridPaletteHandler(LayerDialog tool);
    // Pasting copied views and layers into the page: section content
    // (fromMap false; also "Clone" of a view) or plan-map content. Records
    // its own history step and rebuilds the tree; false with `message` when
    // refused (nothing changed). Without it Paste and Clone view are off.
    using PasteHandler =
        std::function<bool(model::ZrSecBasemap& page, int targetViewId, std::vector<model::ParentName>& views,
                           std::vector<model::CBaseGroup*>& groups, int kind, bool fromMap, QString* message)>;
    static void SetPasteHandler(PasteHandler paste);
    // Removes every hook (tests).
    static void ClearHooks();

    // Which clipboard kinds a view kind takes.
    static bool ViewAcceptsClipboardKind(int viewKind, int clipboardKind);
    // The layer types "Properties" may be offered for.
    static bool HasPropertyDialogType(int groupType);

protected:
    void ApplySelection(QTreeWidgetItem* item) override;
    ActiveLayer ActiveCurrentLayer() const override;
    void DeleteSelected() override;
    void MoveSelected(int id) override;
    void ToggleMovable() override;
    void CopySelected() override;
    QString HelpTopic() const override;
    bool RunCommand(int id, const ZrCommandState& state) override;
    bool ItemFlag(QTreeWidgetItem* item) const override;

private:
    struct Active;
    // The active section window's view, document and page shown here.
    Active FindActive() const;
    // The same, empty while that page prints: what every command and user
    // action works on.
    Active GetActive() const;
    bool IsLayerItem(QTreeWidgetItem* item) const;
    int ViewIdOf(QTreeWidgetItem* item) const;
    bool IsRootItem(QTreeWidgetItem* item) const;
    static bool IsBaseMap(const QTreeWidgetItem* item);
    void MarkCurrent(QTreeWidgetItem* item);
    void Changed(const Active& a, bool modified);
    void RunPaste();
    // Pastes views and layers into the page (one history step, recorded by
    // the paste hook); a refusal's message is shown.
    void Paste(const Active& a, int targetViewId, std::vector<model::ParentName>& views,
               std::vector<model::CBaseGroup*>& groups, int kind, bool fromMap);
    void RunViewProperties();
    void RunLayerProperties();
    void RunAddContours();
    void RunAddFeatures(int id);
    void RunEdit();
    void DeleteLayer(const Active& a, model::CBaseGroup* layer);
    void DeleteView(const Active& a, int viewId);
    void RenumberViewOrders(const Active& a, QTreeWidgetItem* parent);
    void RunNewLayer();
    void CloneLayer();
    void CloneView();
    void GrdPalette(model::CBaseGroup* layer);

    SectionPaneHost m_host;
    QTreeWidgetItem* m_highlighted = nullptr;
};

// The pane of a main frame's section windows (pane 32775); null before the
// frame's panes exist.
CSectionGroupTools* SectionPaneOf(QWidget* dock);

} // namespace zr
