#pragma once
// The symbol editing dialogs: a list of symbols to pick from beside the
// style fields. The layer dialogs among them restyle every feature of one
// kind in a layer at once: on OK the layer is recorded for undo (a clone
// takes its place on the page and is what gets edited, so one undo brings
// every feature's old style back), then each feature is set while the main
// frame's delayed progress runs. The page is the model's base page and the
// recording a seam, so plan maps and section maps share the dialogs.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CMainFrame;
class QTableWidget;

namespace zr {
class ZrColorButton;
}

namespace zr::model {
class CBaseGroup;
class ZrBase;
} // namespace zr::model

namespace zr::symboledit {

// How a layer edit reports its progress; empty members do nothing (step
// then goes on). SetFrame fills it from the main frame's delayed progress.
struct SymbolEditProgress {
    std::function<void(const QString& text)> begin;
    // Step i of n; false when the user cancelled.
    std::function<bool(int i, int n)> step;
    std::function<void()> end;
};

// Records that `layer` is about to change and gives the layer object now on
// the page in its place, which the dialog edits; null when nothing could be
// recorded (nothing is changed then).
using SymbolEditRecorder = std::function<model::CBaseGroup*(model::CBaseGroup& layer)>;

// The plan map's recording: the page's history keeps the layer and a clone
// takes its place. Null without a history or when the layer is not on it.
model::CBaseGroup* RecordPlanMapLayerEdit(model::ZrBase& page, model::CBaseGroup& layer);

// Features restyled between two progress steps.
inline constexpr int kSymbolEditBlock = 10000;

class CDlgSymbolEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    // What OK came to.
    enum class OkResult {
        Stay,     // a check failed or no symbol is selected: the dialog stays open
        Accepted, // the values were taken (and the layer restyled, when there is one)
        Rejected, // the layer could not be recorded for undo: nothing changed
    };

    // The layer to restyle (none: OK only takes the values) and its page,
    // set before the dialog opens; the layer's first feature of the
    // dialog's kind gives the fields their starting values.
    void SetLayer(model::CBaseGroup* layer, model::ZrBase* page);
    // Replaces the plan map's recording (section maps record their own way).
    void SetEditRecorder(SymbolEditRecorder recorder) { m_recorder = std::move(recorder); }
    void SetProgress(SymbolEditProgress progress) { m_progress = std::move(progress); }
    // The main frame's delayed progress.
    void SetFrame(CMainFrame* frame);
    // Opened around the recording and the restyling (the map's edit scope
    // and busy mark); what it returns is held until the change is done.
    using ChangeScope = std::function<std::shared_ptr<void>()>;
    void SetChangeScope(ChangeScope scope) { m_changeScope = std::move(scope); }

    // After OK: the layer now on the page, which holds the new style; the one
    // given to SetLayer belongs to the undo history from then on.
    model::CBaseGroup* EditedLayer() const { return m_edited; }
    // True when the last OK changed the layer (and recorded it for undo).
    bool LayerChanged() const { return m_changed; }
    // Features restyled by the last OK.
    int RestyledCount() const { return m_restyled; }

    // Checks, takes the values and restyles the layer.
    OkResult OnOK();
    void accept() override;

    QTableWidget* SymbolList() const { return m_list; }

protected:
    CDlgSymbolEdit(QWidget* parent, const QString& title, const QString& helpPath);

    // The list and the labelled fields beside it.
    void LayOut(const QString& listName, const std::vector<std::pair<QString, QWidget*>>& fields,
                const QString& applyTip);
    ZrColorButton* MakeColorButton();
    // Opens the colour chooser on `held`; on a choice keeps it and shows it
    // on `button`. With `allowClear` a chosen white may be turned into no
    // colour.
    void PickColor(std::int32_t& held, ZrColorButton* button, bool allowClear);
    // Selects the row of `code`, or none when no row has it.
    void SelectCode(int code);

    // The dialog's kind of feature in `layer`.
    virtual int FeatureCount(const model::CBaseGroup& layer) const = 0;
    // Shows the values of the layer's first feature of the kind (there is one).
    virtual void ShowFirstFeature(const model::CBaseGroup& layer) = 0;
    // Registers the input checks of OK.
    virtual void AddChecks() = 0;
    // Takes the checked inputs, `code` being the selected row's.
    virtual void ReadInputs(int code) = 0;
    // Sets the style of features from .. to - 1 of the kind in `layer`.
    virtual void Restyle(model::CBaseGroup& layer, int from, int to) = 0;
    // The progress display's text while the layer is restyled.
    virtual QString ProgressText() const = 0;

    model::ZrBase* Page() const { return m_page; }

private:
    void RestyleLayer();

    QTableWidget* m_list = nullptr;
    model::CBaseGroup* m_layer = nullptr;
    model::ZrBase* m_page = nullptr;
    model::CBaseGroup* m_edited = nullptr;
    SymbolEditRecorder m_recorder;
    SymbolEditProgress m_progress;
    ChangeScope m_changeScope;
    bool m_changed = false;
    int m_restyled = 0;
};

} // namespace zr::symboledit
