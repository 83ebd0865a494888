#pragma once
// What a dialog that places something on a map page points at: the map's
// document and page, the view it picks on, the main frame, and its own
// section of the map settings file for the inputs it remembers. The
// commands set these through MakePageDialog before the dialog opens.
#include <QPointer>
#include <QString>

#include <utility>

#include "map/dialogs/MapDialogSettings.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

class CMainFrame;

namespace zr::mapdlg {

class PageDialogTarget {
public:
    void SetMapDocument(CMapDoc* doc)
    {
        m_doc = doc;
        m_page = doc ? doc->GetBasemap() : nullptr;
    }
    void SetView(CDlgMapView* view) { m_view = view; }
    // The page alone (tests, and callers without a document).
    void SetPage(model::ZrBasemap* page) { m_page = page; }
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder)
    {
        m_settings = MapDialogSettings(iniPath, m_settingsSection, projectFolder);
    }

protected:
    explicit PageDialogTarget(QString settingsSection) : m_settingsSection(std::move(settingsSection)) {}
    ~PageDialogTarget() = default;
    PageDialogTarget(const PageDialogTarget&) = delete;
    PageDialogTarget& operator=(const PageDialogTarget&) = delete;

    CMapDoc* m_doc = nullptr;
    model::ZrBasemap* m_page = nullptr;
    QPointer<CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    MapDialogSettings m_settings;

private:
    QString m_settingsSection;
};

} // namespace zr::mapdlg
