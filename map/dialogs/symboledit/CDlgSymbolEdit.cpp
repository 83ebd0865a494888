#include "map/dialogs/symboledit/CDlgSymbolEdit.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/SymbolList.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <memory>

using zr::mapdlg::Tr;

namespace zr::symboledit {

namespace {

// The delayed progress waits this long before it shows.
constexpr int kSymbolEditProgressDelayMs = 500;

} // namespace

model::CBaseGroup* RecordPlanMapLayerEdit(model::ZrBase& page, model::CBaseGroup& layer)
{
    auto* plan = dynamic_cast<model::ZrBasemap*>(&page);
    model::ZrHtyStack* history = plan ? plan->GetHistory() : nullptr;
    // The clone it answers is what the page holds under the layer's name now.
    return history ? history->RecordModifyGroup(&layer) : nullptr;
}

CDlgSymbolEdit::CDlgSymbolEdit(QWidget* parent, const QString& title, const QString& helpPath)
    : CZoralDialogEx(parent)
{
    setWindowTitle(title);
    SetHelpPath(helpPath);
    m_list = edit::MakeSymbolList(this);
}

void CDlgSymbolEdit::LayOut(const QString& listName, const std::vector<std::pair<QString, QWidget*>>& fields,
                            const QString& applyTip)
{
    m_list->setAccessibleName(listName);
    edit::LayOutSymbolDialog(this, m_list, fields, applyTip);
}

ZrColorButton* CDlgSymbolEdit::MakeColorButton()
{
    auto* button = new ZrColorButton(this);
    button->setMinimumWidth(96);
    button->setToolTip(Tr("Choose the colour", "选择颜色"));
    return button;
}

void CDlgSymbolEdit::PickColor(std::int32_t& held, ZrColorButton* button, bool allowClear)
{
    std::uint32_t picked = 0;
    if (allowClear) {
        if (!PickColorWithClear(static_cast<std::uint32_t>(held), picked, this))
            return;
    } else {
        QColor chosen;
        if (!ZrColorPicker::GetColor(model::ColorRefToQColor(held), chosen, this))
            return;
        picked = static_cast<std::uint32_t>(model::QColorToColorRef(chosen));
    }
    held = static_cast<std::int32_t>(picked);
    button->SetColor(picked);
}

void CDlgSymbolEdit::SelectCode(int code) { edit::SelectSymbolCode(m_list, code); }

void CDlgSymbolEdit::SetLayer(model::CBaseGroup* layer, model::ZrBase* page)
{
    m_layer = layer;
    m_page = page;
    m_edited = nullptr;
    if (m_layer && FeatureCount(*m_layer) > 0)
        ShowFirstFeature(*m_layer);
}

void CDlgSymbolEdit::SetFrame(CMainFrame* frame)
{
    if (!frame) {
        m_progress = {};
        return;
    }
    QPointer<CMainFrame> main(frame);
    m_progress.begin = [main](const QString& text) {
        if (!main)
            return;
        main->SetProgressText(text);
        main->BeginProgress(kSymbolEditProgressDelayMs);
    };
    m_progress.step = [main](int i, int n) { return !main || main->StepProgress(i, n) != 0; };
    m_progress.end = [main] {
        if (main)
            main->EndProgress();
    };
}

CDlgSymbolEdit::OkResult CDlgSymbolEdit::OnOK()
{
    ClearCheckSet();
    AddChecks();
    if (!CheckControlSet())
        return OkResult::Stay;
    edit::SymbolEntry entry;
    if (!edit::SelectedSymbol(m_list, entry)) {
        ZrMessageBox::Show(Tr("No symbol selected", "未选择符号"));
        return OkResult::Stay;
    }
    ReadInputs(entry.code);
    m_restyled = 0;
    m_changed = false;
    m_edited = nullptr;
    if (!m_layer || !m_page)
        return OkResult::Accepted;
    // A layer without a feature of the kind is left as it is: an undo step
    // that changes nothing would only puzzle.
    if (FeatureCount(*m_layer) == 0) {
        m_edited = m_layer;
        return OkResult::Accepted;
    }
    // The layer must still be the page's: the history takes it over.
    if (m_page->FindGroup(m_page->GroupKey(m_layer)) != m_layer)
        return OkResult::Rejected;
    // Out of sight while it works; from here the dialog does not come back.
    hide();
    const std::shared_ptr<void> scope = m_changeScope ? m_changeScope() : nullptr;
    model::CBaseGroup* edited = m_recorder ? m_recorder(*m_layer) : RecordPlanMapLayerEdit(*m_page, *m_layer);
    if (!edited)
        return OkResult::Rejected;
    // The layer given belongs to the history now.
    m_layer = nullptr;
    m_edited = edited;
    m_changed = true;
    RestyleLayer();
    return OkResult::Accepted;
}

void CDlgSymbolEdit::RestyleLayer()
{
    if (m_progress.begin)
        m_progress.begin(ProgressText());
    const auto step = [this](int i, int n) { return !m_progress.step || m_progress.step(i, n); };
    const int n = FeatureCount(*m_edited);
    bool cancelled = !step(0, 100);
    for (int from = 0; from < n && !cancelled;) {
        const int to = from + std::min(kSymbolEditBlock, n - from);
        Restyle(*m_edited, from, to);
        m_restyled = to;
        from = to;
        // Stopped: the features done so far keep their new style, and the
        // one undo record covers them.
        cancelled = !step(to, n);
    }
    if (!cancelled)
        step(100, 100);
    m_edited->FeaturesChanged();
    if (m_progress.end)
        m_progress.end();
}

void CDlgSymbolEdit::accept()
{
    switch (OnOK()) {
    case OkResult::Stay:
        return;
    case OkResult::Accepted:
        CZoralDialogEx::accept();
        return;
    case OkResult::Rejected:
        CZoralDialogEx::reject();
        return;
    }
}

} // namespace zr::symboledit
