#pragma once
// A pseudo-3-D dialog on a headless section page whose file lies in a
// temporary folder (so the settings file goes there), a small database of
// three lines, a colour template, and built sections to create from.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3D.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace p3ddlg {

inline void WriteDlgTemplate(const QString& path, int colours)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Red Green Blue\n");
    for (int i = 0; i < colours; ++i)
        f.write(QStringLiteral("%1 %2 %3\n").arg(i * 20).arg(255 - i * 20).arg(i).toLatin1());
}

// A built resistivity-depth section of columns x rows cells in the plane
// y = y0 (values 1, 2, ...), named `name`.
inline std::unique_ptr<zr::pseudo3d::Pseudo3DBase> BuiltCdiSection(double y0, int columns, int rows,
                                                                   const QString& name, ZrDataBase* db, int line)
{
    using namespace zr::pseudo3d;
    auto s = std::make_unique<Pseudo3D_CDI>();
    s->Built = 1;
    s->Lines = {line};
    s->Database = db;
    s->DBPath = db ? db->GetDbPath() : QString();
    int v = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            SectionCell cell;
            const double xa = c * 10.0, xb = xa + 10.0, za = -100.0 + r * 10.0, zb = za + 10.0;
            cell.Corners = {Pseudo3DPoint{xa, y0, za}, Pseudo3DPoint{xb, y0, za}, Pseudo3DPoint{xb, y0, zb},
                            Pseudo3DPoint{xa, y0, zb}};
            cell.Value = ++v;
            s->Cells.push_back(cell);
        }
    SectionLabel label;
    label.Y = y0;
    label.Text = name;
    s->Labels.push_back(label);
    s->StartX = 0.0;
    s->StartY = y0;
    s->EndX = columns * 10.0;
    s->EndY = y0;
    s->ZMin = -100.0;
    s->ZMax = -100.0 + rows * 10.0;
    return s;
}

class DialogPage {
public:
    DialogPage()
    {
        zr::SetLanguage(1);
        EXPECT_TRUE(dir.isValid());
        WriteDlgTemplate(dir.filePath("four.tbl"), 4);
        page.SetFilePath(dir.filePath("Survey.zsec"));
        page.SetPageRect(zr::model::D2DBox(0.0, 30.0, 0.0, 20.0));
        db.AddChannel("X", ZR_STYLE_NUMERIC);
        db.AddChannel("Y", ZR_STYLE_NUMERIC);
        for (const char* number : {"10", "20", "30"}) {
            const int line = db.AddLine(4, "L", number);
            ZrLine* l = db.GetLine(line);
            for (int c = 0; c < l->GetChannelCount(); ++c) {
                std::vector<double> v{1000.0, 1010.0, 1020.0, 1030.0};
                l->GetChannel(c)->SetChannelData(v.data(), 4);
            }
        }
        db.SetXIndex(0);
        db.SetYIndex(1);
        db.SetDbPath(dir.filePath("Lines.zdb"));
    }

    // A dialog on the page, the template in the temporary folder, the
    // reading half run at once.
    std::unique_ptr<zr::pseudo3d::CDlgPseudo3D> Open(bool setTemplate = true)
    {
        auto d = std::make_unique<zr::pseudo3d::CDlgPseudo3D>();
        d->Page = &page;
        d->SetOpenDatabases({&db});
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        d->OnInitDialog();
        d->TemplateFolder = dir.path() + "/";
        if (setTemplate)
            d->m_template->setText("four.tbl");
        return d;
    }

    QTemporaryDir dir;
    zr::model::ZrSecBasemap page;
    ZrDataBase db;
};

} // namespace p3ddlg
