#pragma once
// EH4 survey folders written by the tests: an index file "@" and the
// impedance files "Z<token>" beside it.
#include <QDir>
#include <QString>

#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/core/ImportCoreTestSupport.h"

namespace eh4test {

// One impedance pair as the files hold it; the numbers are chosen so that
// every position can be told apart: value = freq * 1000 + position.
inline QByteArray Pair(double f, double scale = 1.0)
{
    QByteArray a = QByteArray::number(f, 'g', 17) + " 9";
    for (int p : {3, 4})
        a += ' ' + QByteArray::number(scale * (f * 1000 + p), 'g', 17);
    a += " 9";
    for (int p : {6, 7})
        a += ' ' + QByteArray::number(scale * (f * 1000 + p), 'g', 17);
    QByteArray b;
    for (int p = 11; p <= 18; ++p)
        b += (p > 11 ? " " : "") + QByteArray::number(scale * (f * 1000 + p), 'g', 17);
    return a + '\n' + b + '\n';
}

// Runs the program's modal dialogs through `r` for the life of the object.
class RunnerGuard {
public:
    explicit RunnerGuard(zr::ZrModalDialog::Runner r) { zr::ZrModalDialog::SetRunner(std::move(r)); }
    ~RunnerGuard() { zr::ZrModalDialog::SetRunner({}); }
};

class Survey {
public:
    QString Index() const { return m_dir.File(QStringLiteral("@")); }
    QString Path(const QString& name) const { return m_dir.File(name); }
    void WriteIndex(const QByteArray& text) const { EXPECT_TRUE(zrimporttest::WriteBytes(Index(), text)); }
    void WriteStation(const QString& token, const QByteArray& text) const
    {
        EXPECT_TRUE(zrimporttest::WriteBytes(Path(QStringLiteral("Z") + token), text));
    }

private:
    zrtest::ScratchDir m_dir;
};

} // namespace eh4test
