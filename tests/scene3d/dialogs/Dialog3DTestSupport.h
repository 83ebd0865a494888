#pragma once
// The set-up every 3-D layer dialog test starts from: English texts,
// scripted message boxes, a scratch folder as the project folder, the
// built-in layer kinds registered, and an empty scene; all put back after.
#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/Layers3D.h"

#include <QString>

#include <gtest/gtest.h>

namespace zr::scene3d::test {

class Dialog3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        m_project = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = Folder();
        RegisterBuiltin3DLayers();
    }
    void TearDown() override
    {
        ProcessTools::m_strProjectDir = m_project;
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(m_language);
    }

    // The scratch folder with its trailing '/': the project folder.
    QString Folder() const { return dir.Path() + QLatin1Char('/'); }

    zrtest::ScratchDir dir;
    Zr3DBase scene;

private:
    QString m_project;
    int m_language = 1;
};

} // namespace zr::scene3d::test
