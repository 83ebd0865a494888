#pragma once
// A main frame with the 3-D windows and the model windows installed,
// scripted answers and a scratch folder as the project folder; model files
// written the way the program writes them, or byte by byte as another
// writer would.
#include "../app/frame/FrameTestSupport.h"

#include "geomodel/CChildFrameGeoModel.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/GeoModelWindows.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/frame/Zr3DWindows.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>

namespace geomodel_doc_test {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A tag as an archive string: one length byte, then the characters.
inline QByteArray TagBytes(const char* tag)
{
    const QByteArray text(tag);
    return QByteArray(1, char(text.size())) + text;
}

// What follows the tag in a file: an empty model's own part.
inline QByteArray EmptyModelBytes()
{
    zr::strata::ZrGeoModelBase model;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        model.Serialize(ar);
        ar.Flush();
    }
    return bytes;
}

class GeoModelFrameTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        frametest::FrameTest::SetUp();
        frame->SetProjectLocation(dir.Path(), QStringLiteral("p.zr"));
        zr::scene3d::Install3DWindows(*frame);
        zr::geomodel::InstallGeoModelWindows(*frame);
    }
    void TearDown() override
    {
        zr::geomodel::SetGeoModelNewFileDialog({});
        zr::geomodel::CGeoModelDoc::SetDialogs({});
        zr::geomodel::CGeoModelDoc::SetSettingsOpener({});
        frame->SetProjectLocation(QString(), QString());
        frametest::FrameTest::TearDown();
    }

    QString File(const QString& name) const { return QDir(dir.Path()).filePath(name); }

    // A model saved at `name` (not shown).
    void Write(const QString& name)
    {
        zr::geomodel::CGeoModelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        // Where the file will lie: an opened model takes its path from there.
        doc.GetModel()->SetGeoModelIni(File(name));
        ASSERT_TRUE(zr::SaveObjectToFile(doc, File(name)));
    }
    zr::geomodel::CChildFrameGeoModel* Open(const QString& name)
    {
        Write(name);
        if (!zr::geomodel::OpenGeoModelFile(*frame, File(name)))
            return nullptr;
        return zr::geomodel::CChildFrameGeoModel::From(frame->ActiveChildFrame());
    }
    static bool Held(const QString& path) { return zr::ZrDocumentLock::IsOpenInProcess(path); }

    zrtest::ScratchDir dir;
};

} // namespace geomodel_doc_test
