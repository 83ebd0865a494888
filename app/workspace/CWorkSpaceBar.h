#pragma once
// The contents of the "Main Data Area" pane: the project tree inside a
// one-pixel frame, and the frame-side host that carries the tree's requests
// to the main frame.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/workspace/CZrProTreeCtrl.h"

class CMainFrame;

namespace zr {

// The tree's requests answered by the main frame.
class ZrFrameWorkspaceHost : public ZrWorkspaceHost {
public:
    explicit ZrFrameWorkspaceHost(CMainFrame* frame) : m_frame(frame) {}

    void ActivateDocument(ZrChildFrame* frame) override;
    ZrChildFrame* ActiveDocument() const override;
    bool CommandAvailable(int id) const override;
    void RunCommand(int id, ZrChildFrame* frame) override;
    bool RenameDocument(ZrChildFrame* frame, const QString& newName, QString& finalName) override;
    bool LayerPaneVisible(const QString& category) const override;
    void ToggleLayerPane(const QString& category) override;
    bool CanOpenCategory(const QString& category) const override;
    void OpenDocument(const QString& category, const QString& path) override;

    // The document kinds install how their windows rename their files and
    // how a listed document is opened; a kind without one is refused.
    using Renamer = std::function<bool(ZrChildFrame*, const QString&, QString&)>;
    using Opener = std::function<bool(const QString&)>;
    void SetRenamer(const QString& category, Renamer renamer);
    void SetOpener(const QString& category, Opener opener);

private:
    CMainFrame* m_frame;
    std::map<QString, Renamer> m_renamers;
    std::map<QString, Opener> m_openers;
};

// Registers the tree's commands the main frame can already answer: hiding,
// showing and closing map and grid windows.
void RegisterWorkspaceCommands(CMainFrame* frame);

class CWorkSpaceBar : public QWidget {
    Q_OBJECT
public:
    // The bar owns its host.
    CWorkSpaceBar(std::unique_ptr<ZrWorkspaceHost> host, QWidget* parent = nullptr);
    ~CWorkSpaceBar() override;

    CZrProTreeCtrl* Tree() const { return m_tree; }
    ZrWorkspaceHost* Host() const { return m_host.get(); }

    // The windows of a category, first to last, appended to `frames`.
    void CollectDatabaseFrames(std::vector<ZrChildFrame*>& frames) const;
    void CollectGridFrames(std::vector<ZrChildFrame*>& frames) const;
    void CollectMapFrames(std::vector<ZrChildFrame*>& frames) const;
    void CollectSectionFrames(std::vector<ZrChildFrame*>& frames) const;
    void CollectIntegratedFrames(std::vector<ZrChildFrame*>& frames) const;
    void Collect3DFrames(std::vector<ZrChildFrame*>& frames) const;
    void CollectGeoModelFrames(std::vector<ZrChildFrame*>& frames) const;

    QSize sizeHint() const override { return {220, 300}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Collect(const char* category, std::vector<ZrChildFrame*>& frames) const;

    std::unique_ptr<ZrWorkspaceHost> m_host;
    CZrProTreeCtrl* m_tree;
};

} // namespace zr
