#pragma once
// A database window's view over a small database of named lines, for the
// lines list and line dialog tests.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/lines/ZrLineUi.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace linestest {

struct LineSpec {
    const char* type;
    const char* number;
    int version = 0;
    bool select = false;
    int task = 0;
    // Course of the line's points: x = x0 + i*dx, y = y0 + i*dy.
    double dx = 1.0;
    double dy = 0.0;
};

// The lines' identities of a database in database order ("Line 10 0").
inline QStringList Identities(const ZrDataBase& db)
{
    QStringList out;
    for (int i = 0; i < db.GetLineCount(); ++i) {
        const LineIndex r = db.GetLineIndex(i);
        out << QStringLiteral("%1 %2 %3").arg(r.lineStyle, r.lineNo).arg(r.version);
    }
    return out;
}

// The full names of the selected lines, in database order.
inline QStringList Selected(const ZrDataBase& db)
{
    QStringList out;
    for (int i = 0; i < db.GetLineCount(); ++i)
        if (db.GetLineSelect(i))
            out << db.GetLineFullName(i);
    return out;
}

class LinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner(nullptr);
        m_view.reset();
        zr::ZrUiScript::SetScripted(false);
    }

    // Writes a database of `lines` (5 points each, X/Y columns) and opens it
    // in a fresh view; line `current` is current.
    ZrDataBase& Open(const std::vector<LineSpec>& lines, int current = 0, bool withXY = true)
    {
        const QString path = m_dir.filePath(QStringLiteral("lines%1.zdb").arg(m_opened++));
        {
            ZrDataBase db;
            db.SetDbPath(path);
            db.SetCreateDateTime();
            db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
            db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
            db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
            if (withXY) {
                db.SetXIndex(0);
                db.SetYIndex(1);
            } else {
                db.SetXIndex(-1);
                db.SetYIndex(-1);
            }
            for (const LineSpec& s : lines) {
                const int i = db.AddLine(5, QString::fromUtf8(s.type), QString::fromUtf8(s.number));
                LineIndex rec = db.GetLineIndex(i);
                rec.version = s.version;
                rec.select = s.select;
                rec.flightNo = s.task;
                db.SetLineIndex(i, rec);
                std::vector<double> x(5), y(5);
                for (int p = 0; p < 5; ++p) {
                    x[p] = 500000.0 + p * s.dx;
                    y[p] = 4000000.0 + p * s.dy;
                }
                db.GetLine(i)->GetChannel(0)->SetChannelData(x.data(), 5);
                db.GetLine(i)->GetChannel(1)->SetChannelData(y.data(), 5);
            }
            db.SetIndex(current);
            EXPECT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
        }
        m_view.reset();
        m_view = std::make_unique<CDlgGridView>();
        m_view->SetDatabaseFile(path, QStringLiteral("lines.zdb"), false);
        m_view->OnInitialUpdate();
        EXPECT_NE(m_view->GetDataBase(), nullptr);
        return *m_view->GetDataBase();
    }

    CDlgGridView& View() { return *m_view; }
    ZrDataBase& Db() { return *m_view->GetDataBase(); }
    QString Folder() const { return m_dir.path(); }

    // The messages shown since the last call.
    QStringList TakeMessages()
    {
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        zr::ZrUiScript::ClearRecords();
        return shown;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CDlgGridView> m_view;
    int m_opened = 0;
};

} // namespace linestest
