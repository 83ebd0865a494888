#pragma once
// Small databases of numeric columns for the tool tests, built in a scratch
// folder, and what the tests read back from them.
#include <QString>
#include <QStringList>

#include <cstring>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

namespace zrtooltest {

inline constexpr double N = ZR_NULL_VALUE;

// One line's columns, by column, then point.
using LineData = std::vector<std::vector<double>>;

// Writes a database of numeric columns `names`; each entry of `lines` is one
// line; `selected[i]` selects line i (all selected by default).
inline void Build(const QString& path, const QStringList& names, const std::vector<LineData>& lines,
                  const std::vector<bool>& selected = {})
{
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    for (const QString& n : names)
        db.AddChannel(n, ZR_STYLE_NUMERIC);
    for (size_t l = 0; l < lines.size(); ++l) {
        const int points = lines[l].empty() ? 0 : static_cast<int>(lines[l][0].size());
        const int index = db.AddLine(points, QStringLiteral("Line"), QString::number(100 + 10 * l));
        ZrLine* line = db.GetLine(index);
        for (size_t c = 0; c < lines[l].size(); ++c)
            line->GetChannel(static_cast<int>(c))->SetChannelData(lines[l][c].data(), points);
        db.SelectLine(index, selected.size() <= l || selected[l]);
    }
    db.SetIndex(0);
    db.SaveFile();
}

// A column of a line, as long as the line (nulls past the stored values);
// empty when the line or column is not there.
inline std::vector<double> Column(ZrDataBase& db, int line, int column)
{
    ZrLine* l = db.GetLine(line);
    ZrChannel* ch = l && column >= 0 ? l->GetChannel(column) : nullptr;
    if (!ch)
        return {};
    std::vector<double> v = ch->GetChannelValues();
    v.resize(static_cast<size_t>(l->GetPointCount()), N);
    return v;
}

inline std::vector<double> Column(ZrDataBase& db, int line, const QString& name)
{
    return Column(db, line, db.GetChannelIndex(name));
}

// Every column of every line as bit patterns: equal means byte-identical.
inline std::vector<std::vector<unsigned long long>> Snapshot(ZrDataBase& db)
{
    std::vector<std::vector<unsigned long long>> out;
    for (int l = 0; l < db.GetLineCount(); ++l)
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            std::vector<unsigned long long> bits;
            for (double v : Column(db, l, db.GetChannelName(c))) {
                unsigned long long b = 0;
                std::memcpy(&b, &v, sizeof b);
                bits.push_back(b);
            }
            out.push_back(bits);
        }
    return out;
}

inline QStringList Names(ZrDataBase& db)
{
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c)
        names << db.GetChannelName(c);
    return names;
}

// Scripted message boxes and English texts for the life of a test.
class ScriptedUi {
public:
    ScriptedUi()
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
    }
    ~ScriptedUi()
    {
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::SetScripted(false);
    }
    QStringList Messages() const { return zr::ZrUiScript::ShownMessages(); }
};

} // namespace zrtooltest
