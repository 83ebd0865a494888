#pragma once
// A database window's view over a small database made for the column tests,
// with scripted message boxes, a private data-format store, and a runner that
// answers the column commands' dialogs.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

namespace coltest {

// Columns: 0 X, 1 Y, 2 Mag, 3 Note (text), 4..8 EM[1]..EM[5], 9..11 AB[1]..AB[3], 12 Tail.
// Lines 100, 110, 120 with 6 points each; line 110 is not selected.
// Value of point p of column c on line l: l * 1000 + c * 10 + p.
inline double Value(int l, int c, int p) { return l * 1000.0 + c * 10.0 + p; }

inline void BuildDatabase(const QString& path)
{
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
    std::vector<int> elements;
    db.AddArrayChannel(QStringLiteral("EM"), 5, 0, elements, true);
    db.AddArrayChannel(QStringLiteral("AB"), 3, 0, elements, true);
    db.AddChannel(QStringLiteral("Tail"), ZR_STYLE_NUMERIC);
    db.SetXIndex(0);
    db.SetYIndex(1);
    for (int l = 0; l < 3; ++l) {
        const int index = db.AddLine(6, QStringLiteral("Line"), QString::number(100 + l * 10));
        ZrLine* line = db.GetLine(index);
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            for (int p = 0; p < 6; ++p) {
                if (ch->GetChannelDataStyle() == ZR_STYLE_TEXT)
                    ch->SetData(p, QStringLiteral("t%1-%2").arg(l).arg(p));
                else
                    ch->SetValue(p, Value(l, c, p));
            }
        }
        db.SelectLine(index, l != 1);
    }
    db.SetIndex(0);
    db.SaveFile();
}

class ViewFixture {
public:
    ViewFixture()
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        ProcessTools::m_zrDataFormat.SetStoragePath(m_dir.File(QStringLiteral("formats.xml")));
        m_path = m_dir.File(QStringLiteral("survey.zdb"));
        BuildDatabase(m_path);
        Open();
    }
    ~ViewFixture()
    {
        zr::ZrModalDialog::SetRunner({});
        m_view.reset();
        zr::ZrUiScript::SetScripted(false);
        ProcessTools::m_zrDataFormat.SetStoragePath(m_dir.File(QStringLiteral("formats-after.xml")));
    }

    void Open()
    {
        m_view = std::make_unique<CDlgGridView>();
        m_view->SetDatabaseFile(m_path, QStringLiteral("survey.zdb"), false);
        m_view->OnInitialUpdate();
    }

    CDlgGridView& View() { return *m_view; }
    ZrDataBase& Db() { return *m_view->GetDataBase(); }
    QString Path() const { return m_path; }
    zrtest::ScratchDir& Dir() { return m_dir; }

    // Answers the next column dialog with `fill`, which sets fields and
    // presses OK; counts the dialogs run.
    template <typename Dialog>
    void Answer(std::function<void(Dialog&)> fill)
    {
        zr::ZrModalDialog::SetRunner([this, fill](QDialog& d) {
            ++m_dialogsRun;
            auto* typed = dynamic_cast<Dialog*>(&d);
            if (!typed)
                return int(QDialog::Rejected);
            fill(*typed);
            return d.result();
        });
    }
    int DialogsRun() const { return m_dialogsRun; }

    QStringList Names()
    {
        QStringList names;
        for (int c = 0; c < Db().GetChannelCount(); ++c)
            names << Db().GetChannelName(c);
        return names;
    }
    ChannelHead Head(int column)
    {
        ChannelHead h;
        Db().GetChannelHead(column, h);
        return h;
    }

private:
    zrtest::ScratchDir m_dir;
    QString m_path;
    std::unique_ptr<CDlgGridView> m_view;
    int m_dialogsRun = 0;
};

} // namespace coltest
