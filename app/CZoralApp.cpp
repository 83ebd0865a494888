#include "app/CZoralApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <clocale>
#include <iterator>
#include <utility>
#include <vector>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/ZrAppPaths.h"
#include "app/ZrCrashHandler.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "app/commands/ZrCommandTable.h"
#include "app/project/ZrProjectFile.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {
CZoralApp* g_zoralApp = nullptr;

std::vector<std::function<void(CMainFrame&)>>& FrameInstallers()
{
    static std::vector<std::function<void(CMainFrame&)>> installers;
    return installers;
}
}

void CZoralApp::AddFrameInstaller(std::function<void(CMainFrame&)> installer)
{
    if (installer)
        FrameInstallers().push_back(std::move(installer));
}

CZoralApp::CZoralApp()
{
    g_zoralApp = this;
}

CZoralApp::~CZoralApp()
{
    m_frame.reset();
    if (g_zoralApp == this)
        g_zoralApp = nullptr;
}

CZoralApp* CZoralApp::Instance()
{
    return g_zoralApp;
}

bool CZoralApp::InitInstance(const QStringList& args, bool show)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Zoral"));

    // 1. The crash handler, before anything else can fail; a crash of the
    // last run that could not be reported then is reported now.
    const QString dumps = zr::ZrAppPaths::DumpFolder();
    zr::ZrCrashHandler::Install(dumps);
    if (zr::ZrCrashHandler::TakePendingCrash(dumps)) {
        zr::ZrMessageBox::Show(zr::ZrCrashHandler::CrashMessage(), CMainFrame::AppTitle(),
                               QMessageBox::Ok, QMessageBox::Critical);
    }

    // Settings under "Zoral", with the recent-project list of six.
    {
        auto settings = zr::ZrAppPaths::OpenSettings();
        m_recent.ReadList(*settings);
        bool ok = false;
        const int language = settings->value(QStringLiteral("Language")).toInt(&ok);
        if (ok)
            zr::SetLanguage(language);
    }

    // The database library's own messages reach the user as message boxes.
    ProcessTools::SetMessageSink([](const QString& text) { zr::ZrMessageBox::Warning(text); });
    // Damage found in a database file is reported as soon as it is found. The
    // notice comes from whichever thread read the data, with the database
    // locked, so the message box is shown later from the event loop.
    ZrDataBase::SetDamageNotifier([](const QString&, const QString& message) {
        if (!qApp)
            return;
        QMetaObject::invokeMethod(
            qApp, [message] { zr::ZrMessageBox::Warning(message); }, Qt::QueuedConnection);
    });

    // The five document kinds, in order.
    if (!m_templates.RegisterAll())
        return false;

    // The main frame with menu 150.
    m_frame = std::make_unique<CMainFrame>();
    m_frame->SetApplicationTarget(this);
    m_frame->SetRecentListAdder([this](const QString& path) { AddToRecentFileList(path); });
    m_frame->Dispatcher()->SetRecentFilesProvider([this] { return m_recent.Entries(); });
    if (!m_frame->OnCreate()) {
        m_frame.reset();
        return false;
    }
    for (const auto& install : FrameInstallers())
        install(*m_frame);

    // Numbers are read and written in the C locale whatever the user's is
    // (QApplication has set the user's locale for everything).
    std::setlocale(LC_NUMERIC, "C");

    m_frame->setWindowTitle(CMainFrame::ProductTitle());

    // A project named on the command line opens before the window shows (the
    // first one named; the documents it lists are its own); a database, grid,
    // map, section, integrated map, 3-D map or geological model named there
    // opens in its window after it, as the Open commands would open it.
    static const std::pair<const char*, int> kDocuments[] = {
        {"zdb", zr::kProjectDatabase}, {"grd", zr::kProjectGrid},        {"map", zr::kProjectMap},
        {"zsec", zr::kProjectSection}, {"zmap", zr::kProjectIntegrated},
        {"zr3d", zr::kProjectScene3D}, {"zrgmodel", zr::kProjectGeoModel},
    };
    const auto documentType = [](const QString& arg) {
        const QString suffix = QFileInfo(arg).suffix().toLower();
        const auto document = std::find_if(std::begin(kDocuments), std::end(kDocuments),
                                           [&suffix](const auto& d) { return suffix == QLatin1String(d.first); });
        return document == std::end(kDocuments) ? -1 : document->second;
    };
    std::vector<std::pair<QString, int>> documents;
    bool projectOpened = false;
    for (const QString& arg : args) {
        if (arg.isEmpty() || arg.startsWith(QLatin1Char('-')))
            continue;
        const int type = documentType(arg);
        if (type >= 0) {
            documents.emplace_back(QFileInfo(arg).absoluteFilePath(), type);
        } else if (!projectOpened) {
            m_frame->OpenProject(arg);
            projectOpened = true;
        }
    }
    for (const auto& [path, type] : documents)
        m_frame->OpenDocumentOfType(type, path, zr::kProjectOpenSaved);

    if (show) {
        m_frame->show();
        m_frame->update();
    }
    return true;
}

int CZoralApp::ExitInstance()
{
    auto settings = zr::ZrAppPaths::OpenSettings();
    m_recent.WriteList(*settings);
    return 0;
}

void CZoralApp::AddToRecentFileList(const QString& path)
{
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    if (dot < 0 || path.mid(dot + 1).compare(QStringLiteral("zr"), Qt::CaseInsensitive) != 0)
        return;
    m_recent.Add(path);
    auto settings = zr::ZrAppPaths::OpenSettings();
    m_recent.WriteList(*settings);
}

void CZoralApp::OnOpenRecentFile(int index)
{
    const QString path = m_recent.At(index);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile()) {
        if (m_frame)
            m_frame->OpenProject(path);
    } else {
        const auto answer = zr::ZrMessageBox::Show(
            QStringLiteral("This file is not found, this file has been modified or deleted, whether to delete this record!"),
            CMainFrame::AppTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical,
            m_frame.get());
        if (answer == QMessageBox::Ok) {
            // The list may have changed while the question was open.
            const int now = int(m_recent.Entries().indexOf(path));
            if (now >= 0)
                m_recent.Remove(now);
        }
    }
    auto settings = zr::ZrAppPaths::OpenSettings();
    m_recent.WriteList(*settings);
}

void CZoralApp::OnClearRecentFiles()
{
    for (int i = 0; i < m_recent.Size(); ++i)
        m_recent.Remove(0);
    auto settings = zr::ZrAppPaths::OpenSettings();
    m_recent.WriteList(*settings);
}

QString CZoralApp::AboutTitle()
{
    return CMainFrame::ProductTitle() + QStringLiteral("(x64)");
}

QString CZoralApp::AboutReleaseDate()
{
    if (zr::IsEnglish())
        return QStringLiteral("Release Date:") + CAboutDlg::ReleaseDate();
    return QStringLiteral("发布日期：") + CAboutDlg::ReleaseDate();
}

void CZoralApp::OnAppAbout()
{
    CAboutDlg dlg(m_frame.get());
    // Under a test script, or where no window can be shown, the box is
    // built but not run.
    if (zr::ZrUiScript::IsScripted() || zr::ZrUiScript::IsUnattended())
        return;
    dlg.exec();
}

bool CZoralApp::OnCommand(int id)
{
    if (id == zr::ZrCmd::kAppAbout) {
        OnAppAbout();
        return true;
    }
    if (id >= zr::ZrCmd::kRecentFirst && id <= zr::ZrCmd::kRecentLast) {
        OnOpenRecentFile(id - zr::ZrCmd::kRecentFirst);
        return true;
    }
    if (id == zr::ZrCmd::kClearRecent) {
        OnClearRecentFiles();
        return true;
    }
    return false;
}

bool CZoralApp::OnUpdateCommand(int id, zr::ZrCommandState& state)
{
    if (id == zr::ZrCmd::kAppAbout || id == zr::ZrCmd::kClearRecent) {
        state.enabled = true;
        return true;
    }
    if (id >= zr::ZrCmd::kRecentFirst && id <= zr::ZrCmd::kRecentLast) {
        state.enabled = !m_recent.At(id - zr::ZrCmd::kRecentFirst).isEmpty();
        return true;
    }
    return false;
}
