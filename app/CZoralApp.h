#pragma once
// The application object: start-up of the whole program (crash handler,
// settings, the document kinds, the main frame, the command line), shutdown,
// the recent-project list and the About box. One per process; main() makes it
// after the QApplication.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/ZrDocTemplates.h"
#include "app/ZrRecentFileList.h"
#include "platform/ui/ZrCommandTarget.h"

class CMainFrame;

class CZoralApp : public zr::ZrCommandTarget {
public:
    CZoralApp();
    ~CZoralApp() override;
    CZoralApp(const CZoralApp&) = delete;
    CZoralApp& operator=(const CZoralApp&) = delete;

    // The one application object, or null outside its lifetime.
    static CZoralApp* Instance();

    // Start-up, in order: crash handler, settings (organisation "Zoral") with
    // the recent-project list of 6, the five document kinds, the main frame,
    // numbers in the C locale, the window title, the project named on the
    // command line (`args` without the program name), showing the window.
    // False when start-up fails; the program then ends.
    bool InitInstance(const QStringList& args, bool show = true);
    // Writes the settings back; returns the exit code.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    // Installers run on the main frame as soon as it is made, before the
    // command line's project opens: the subsystems built above the
    // application shell put their commands and document openers in here.
    static void AddFrameInstaller(std::function<void(CMainFrame&)> installer);
    const zr::ZrDocTemplates& DocTemplates() const { return m_templates; }
    zr::ZrRecentFileList& RecentFiles() { return m_recent; }

    // Every opened or saved project is remembered here; only ".zr" paths
    // enter the list, which is written back at once.
    void AddToRecentFileList(const QString& path);
    // 57616..57621: opens recent entry `index`; a missing file offers to
    // remove the entry.
    void OnOpenRecentFile(int index);
    // 33082: empties the list.
    void OnClearRecentFiles();
    // 57664: the About box.
    void OnAppAbout();

    // The About box's texts in the current language.
    static QString AboutTitle();
    static QString AboutReleaseDate();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, zr::ZrCommandState& state) override;

private:
    zr::ZrDocTemplates m_templates;
    zr::ZrRecentFileList m_recent;
    std::unique_ptr<CMainFrame> m_frame;
};
