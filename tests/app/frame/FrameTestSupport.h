#pragma once
// Shared by the frame tests: a settings sandbox, fake document windows of
// every kind and a main frame made the way start-up makes it.
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "app/CMainFrame.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrView.h"

namespace frametest {

// Settings, config and data folders of the program point into a scratch
// folder for the life of the object.
class SettingsSandbox {
public:
    SettingsSandbox()
    {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldDump = qgetenv("ZR_DUMP_DIR");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.File(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.File(QStringLiteral("data"))));
        qputenv("ZR_DUMP_DIR", QFile::encodeName(m_dir.File(QStringLiteral("Dump"))));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.File(QStringLiteral("settings")));
    }
    ~SettingsSandbox()
    {
        Restore("XDG_CONFIG_HOME", m_oldConfig);
        Restore("XDG_DATA_HOME", m_oldData);
        Restore("ZR_DUMP_DIR", m_oldDump);
    }
    QString Path() const { return m_dir.Path(); }
    QString File(const QString& name) const { return m_dir.File(name); }
    QString DumpFolder() const { return m_dir.File(QStringLiteral("Dump")); }

private:
    static void Restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    zrtest::ScratchDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldData;
    QByteArray m_oldDump;
};

// A document window of any kind with a path, and hooks the lookups call.
class FakeFrame : public zr::ZrChildFrame {
public:
    FakeFrame(zr::ZrDocKind kind, const QString& path, int mapKind = zr::kMapFrameMap)
        : zr::ZrChildFrame(kind)
    {
        auto doc = std::make_unique<zr::ZrDocument>();
        doc->SetPathName(path);
        SetDocument(std::move(doc));
        SetView(new zr::ZrView);
        SetMapFrameKind(mapKind);
        if (kind == zr::ZrDocKind::Map && mapKind == zr::kMapFrameGrid)
            SetWorkspaceCategory(QStringLiteral("Grid"));
        resize(240, 160);
    }
    ZrDataBase* GetDataBase() const override { return database; }
    CGrdData* GetGridData() const override { return grid; }
    void CloseLineList() override
    {
        if (lineListOpen)
            ++lineListsClosed;
        lineListOpen = false;
    }
    void CloseDisplaySettingsDialog() override { ++displayDialogsClosed; }

    ZrDataBase* database = nullptr;
    CGrdData* grid = nullptr;
    bool lineListOpen = false;
    int lineListsClosed = 0;
    int displayDialogsClosed = 0;
};

// Distinct stand-in addresses for databases and grids; never dereferenced.
inline ZrDataBase* FakeDatabase(int n)
{
    static char storage[16];
    return reinterpret_cast<ZrDataBase*>(&storage[n]);
}
inline CGrdData* FakeGrid(int n)
{
    static char storage[16];
    return reinterpret_cast<CGrdData*>(&storage[n]);
}

// A created and shown main frame, English texts, scripted message boxes.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->OnCreate());
        frame->resize(1000, 700);
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        zr::SetLanguage(1);
    }

    FakeFrame* Add(zr::ZrDocKind kind, const QString& path, int mapKind = zr::kMapFrameMap)
    {
        auto* f = new FakeFrame(kind, path, mapKind);
        frame->AddChildFrame(f);
        return f;
    }
    void Activate(zr::ZrChildFrame* f) { frame->ActivateChildFrame(f); }

    SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace frametest
