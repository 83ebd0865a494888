// The grid arithmetic dialog on small native grids: values, nulls and zero
// divisors, refusal of grids with other nodes and of damaged files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "database/gridding/CDlgGridMath.h"
#include "libs/raster/GridFile.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

namespace gridmathtest {

// Null node value used both in the inputs written here and in the expected vectors. Result() maps
// huge magnitudes onto it, so whole vectors can be compared with plain equality.
constexpr double G = zr::kSurferNullValue;

// The defaults give the nodes of the two fixture grids. A test passes one other argument to get a
// grid that differs in just that respect; the Y origin is fixed and the cells are square.
zr::GridGeometry Geometry(int cols, int rows, double originX = 10.0, double cell = 2.0)
{
    zr::GridGeometry g;
    g.columns = cols;
    g.rows = rows;
    g.originX = originX;
    g.originY = -4.0;
    g.cellWidth = cell;
    g.cellHeight = cell;
    return g;
}

// Fixture with two 3 by 2 grids on identical nodes and a path for the result. No file exists at
// that path until a dialog writes one, so its absence proves that nothing was written.
class GridMathDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The refusal test searches for the English words "same nodes", so the language is fixed
        // before a dialog is built.
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        // Tests expect exact message counts, so records from an earlier test must not carry over.
        zr::ZrUiScript::ClearRecords();
        m_a = m_dir.File("a.grd");
        m_b = m_dir.File("b.grd");
        m_out = m_dir.File("out.grd");
        // Read in pairs with the grid below, the six nodes give an ordinary pair, a zero divisor,
        // a null in A, a null in B, and two pairs with mixed signs.
        ASSERT_TRUE(zr::WriteNativeGrid(m_a, Geometry(3, 2), std::vector<double>{1, 2, G, 4, -6, 9}));
        ASSERT_TRUE(zr::WriteNativeGrid(m_b, Geometry(3, 2), std::vector<double>{2, 0, 5, G, 3, -3}));
    }
    void TearDown() override
    {
        // The runner and the scripted flag are static state that outlives the fixture. Without
        // this reset a lambda from one test would drive the dialogs of the next.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
    }
    // Runs the dialog on grid A with `op`, B a grid or a constant.
    bool Run(int op, const QString& b, const QString& constant = QString(), bool constantFirst = false)
    {
        // A fresh dialog for each run keeps widget state from leaking between operators. The
        // operands are then set by text, whatever the constructor proposed.
        CDlgGridMath dlg({m_a, m_b}, m_out);
        dlg.FirstCombo()->setEditText(m_a);
        dlg.OperatorCombo()->setCurrentIndex(op);
        // An empty constant string selects grid B as second operand; a non-empty one, "0"
        // included, selects the constant.
        dlg.ConstantCheck()->setChecked(!constant.isEmpty());
        dlg.ConstantEdit()->setText(constant);
        dlg.ConstantFirstCheck()->setChecked(constantFirst);
        if (constant.isEmpty())
            dlg.SecondCombo()->setEditText(b);
        // OnOK() is called directly, without an event loop; true means that the result was
        // written.
        return dlg.OnOK();
    }
    // Reads the result back from disk rather than from the dialog, so the writer is tested too.
    // With `ok` omitted, a failed read shows up only as values that do not match.
    std::vector<double> Result(bool* ok = nullptr)
    {
        zr::GridRaster r;
        const bool read = zr::ReadGridFile(m_out, r).Ok();
        if (ok)
            *ok = read;
        // Nulls as one value, whatever the reader keeps.
        for (double& v : r.values)
            if (std::fabs(v) > 1e15)
                v = G;
        return r.values;
    }

    zrtest::ScratchDir m_dir;
    QString m_a, m_b, m_out;
};

} // namespace gridmathtest

using namespace gridmathtest;

TEST_F(GridMathDialog, TwoGridsNodeByNode)
{
    // `op` is the index in the operator combo: 0 adds, 1 subtracts, 2 multiplies, 3 divides.
    struct Case {
        int op;
        std::vector<double> expected;
    };
    // Division traced: 1/2 = 0.5, 2/0 gives null, null/5 and 4/null stay null, -6/3 = -2 and 9/-3
    // = -3. The zero in B is harmless elsewhere: 2*0 = 0 is a valid node.
    const Case cases[] = {
        {0, {3, 2, G, G, -3, 6}},
        {1, {-1, 2, G, G, -9, 12}},
        {2, {2, 0, G, G, -18, -27}},
        {3, {0.5, G, G, G, -2, -3}},
    };
    for (const Case& c : cases) {
        // Removes the grid of the previous operator, so a run that writes nothing cannot pass on
        // an old file.
        QFile::remove(m_out);
        ASSERT_TRUE(Run(c.op, m_b)) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        bool ok = false;
        EXPECT_EQ(Result(&ok), c.expected) << c.op;
        EXPECT_TRUE(ok);
        zr::GridFileHeader h;
        ASSERT_TRUE(zr::ReadGridFileHeader(m_out, h).Ok());
        // Three columns and two rows differ on purpose: exchanged dimensions would still give six
        // nodes but fail here.
        EXPECT_EQ(h.columns, 3);
        EXPECT_EQ(h.rows, 2);
    }
    // After the loop the file holds the last case, the division. Origin and cell size must come
    // through from the operands, not from defaults.
    zr::GridRaster r;
    ASSERT_TRUE(zr::ReadGridFile(m_out, r).Ok());
    EXPECT_EQ(r.geometry.originX, 10.0);
    EXPECT_EQ(r.geometry.originY, -4.0);
    EXPECT_EQ(r.geometry.cellWidth, 2.0);
}

TEST_F(GridMathDialog, GridWithAConstant)
{
    // Without the last argument the constant is the right operand: 1-1 = 0, 2-1 = 1, -6-1 = -7.
    // The null node stays null.
    ASSERT_TRUE(Run(1, QString(), "1"));
    EXPECT_EQ(Result(), (std::vector<double>{0, 1, G, 3, -7, 8}));
    // Constant first turns the division round: 12/1 = 12, 12/4 = 3, 12/-6 = -2. The output of the
    // run before still exists, so this also shows that an existing grid is replaced.
    ASSERT_TRUE(Run(3, QString(), "12", true));
    EXPECT_EQ(Result(), (std::vector<double>{12, 6, G, 3, -2, 12.0 / 9.0}));
    // A zero constant as divisor is no error: the run succeeds and writes six null nodes.
    ASSERT_TRUE(Run(3, QString(), "0"));
    EXPECT_EQ(Result(), (std::vector<double>(6, G)));
}

TEST_F(GridMathDialog, RefusesOtherGeometriesAndDamagedFiles)
{
    struct Case {
        const char* what;
        zr::GridGeometry geometry;
        // Columns times rows of the geometry, so that the file itself is whole and the refusal can
        // come only from its nodes.
        int nodes;
    };
    // The first case has six nodes like grid A, so comparing node counts would let it through. The
    // next two keep the shape and differ only in position or spacing.
    const Case cases[] = {
        {"other shape", Geometry(2, 3), 6},
        {"other origin", Geometry(3, 2, 11.0), 6},
        {"other cell", Geometry(3, 2, 10.0, 2.5), 6},
        {"larger", Geometry(4, 2), 8},
    };
    for (const Case& c : cases) {
        // Cleared in each round, so the count of one below belongs to this case alone.
        zr::ZrUiScript::ClearRecords();
        const QString other = m_dir.File("other.grd");
        ASSERT_TRUE(zr::WriteNativeGrid(other, c.geometry, std::vector<double>(size_t(c.nodes), 1.0)));
        EXPECT_FALSE(Run(0, other)) << c.what;
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.what;
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains("same nodes")) << c.what;
        // The output is not removed between cases: the first wrong write would make this check
        // fail from then on.
        EXPECT_FALSE(QFile::exists(m_out)) << c.what;
    }
    // A grid cut short, an empty file and a missing file: the reader's
    // message, and nothing written.
    QFile full(m_b);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // The bytes of the valid grid B serve as source for the shortened copy, which keeps its header
    // plausible.
    const QByteArray bytes = full.readAll();
    full.close();
    const QString cut = m_dir.File("cut.grd");
    // Nine bytes is more than one 8-byte double, so at least one whole value is gone if values end
    // the file. The empty array stands for a file without even a header.
    for (const QByteArray& content : {bytes.left(bytes.size() - 9), QByteArray()}) {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        // Closing flushes the bytes to disk before the dialog opens the file by name.
        f.close();
        // The damaged file takes each operand's place in turn, since a check on one operand says
        // nothing about the other.
        for (bool asFirst : {false, true}) {
            zr::ZrUiScript::ClearRecords();
            // Built by hand because Run() fixes grid A as first operand. The combos start without
            // proposals, and typed paths must do.
            CDlgGridMath dlg({}, m_out);
            dlg.FirstCombo()->setEditText(asFirst ? cut : m_a);
            dlg.ConstantCheck()->setChecked(false);
            dlg.SecondCombo()->setEditText(asFirst ? m_b : cut);
            EXPECT_FALSE(dlg.OnOK());
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            EXPECT_FALSE(QFile::exists(m_out));
        }
    }
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(Run(0, m_dir.File("missing.grd")));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_FALSE(QFile::exists(m_out));
}

TEST_F(GridMathDialog, EntryPointFollowsTheResultConvention)
{
    QString path;
    // Stands in for a user who closes the dialog. The entry point must then answer -1 and leave
    // the caller's path as it was.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(GridMathDlg({m_a}, path), -1);
    EXPECT_TRUE(path.isEmpty());

    // The path works both ways: going in it proposes the output file, coming out it names the grid
    // written.
    path = m_out;
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // The runner is handed a plain QDialog. One of another class is rejected, which makes the
        // check for 1 below fail instead of crashing here.
        auto* dlg = qobject_cast<CDlgGridMath*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // One open grid: the constant is the natural second operand.
        EXPECT_TRUE(dlg->ConstantCheck()->isChecked());
        dlg->ConstantEdit()->setText("2");
        // Index 2 multiplies, so grid A times 2 is expected: 1 becomes 2, 4 becomes 8, -6 becomes
        // -12, and the null stays.
        dlg->OperatorCombo()->setCurrentIndex(2);
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_EQ(GridMathDlg({m_a}, path), 1);
    // The path handed back is absolute, whatever form the caller gave.
    EXPECT_EQ(path, QFileInfo(m_out).absoluteFilePath());
    EXPECT_EQ(Result(), (std::vector<double>{2, 4, G, 8, -12, 18}));
}

TEST_F(GridMathDialog, CancelledReadWritesNothing)
{
    // Cancelled while reading grid A, then while reading grid B.
    for (int cancelAt : {1, 2}) {
        zr::ZrUiScript::ClearRecords();
        CDlgGridMath dlg({m_a, m_b}, m_out);
        int reads = 0;
        zr::ZrToolProgress progress;
        // Each grid read opens one progress stage, so `reads` tells which operand is being read
        // when step() is asked.
        progress.begin = [&](const QString&, int) { ++reads; };
        // A false answer cancels. With cancelAt 2 the steps of the first read answer true and the
        // first step of the second read stops the run.
        progress.step = [&](long long, long long) { return reads != cancelAt; };
        progress.end = [] {};
        dlg.SetProgress(progress);
        dlg.FirstCombo()->setEditText(m_a);
        dlg.ConstantCheck()->setChecked(false);
        dlg.SecondCombo()->setEditText(m_b);
        EXPECT_FALSE(dlg.OnOK());
        // OnOK() also returns false for a refusal; this flag tells the two apart.
        EXPECT_TRUE(dlg.WasCancelled());
        // No further stage may begin after the cancel: stopping in grid A must leave grid B
        // unread.
        EXPECT_EQ(reads, cancelAt);
        // Cancelling is the user's own choice and stays silent, whereas a refusal shows one
        // message.
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
        EXPECT_FALSE(QFile::exists(m_out));
    }
}

// The inputs of a grid written come back in the next run, from the project's
// map settings file, with paths inside the project stored relative to it.
TEST_F(GridMathDialog, RemembersItsInputsInTheProjectMapSettings)
{
    const QString ini = m_dir.File("ZrMap_test.ini");
    const QString project = m_dir.Path() + QLatin1Char('/');
    {
        // Starts without grids or output, so what is stored later comes from the edits below. The
        // inner block destroys this dialog before the next one reads the file.
        CDlgGridMath dlg({}, QString());
        // The settings file is named before the edits, because naming it also loads stored inputs
        // into the widgets.
        dlg.SetSettingsFile(ini, project);
        dlg.FirstCombo()->setEditText(m_a);
        dlg.OperatorCombo()->setCurrentIndex(2);
        dlg.ConstantCheck()->setChecked(true);
        dlg.ConstantEdit()->setText("2.5");
        dlg.ConstantFirstCheck()->setChecked(true);
        dlg.OutputEdit()->setText(m_out);
        ASSERT_TRUE(dlg.OnOK()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    }
    // Reads the file directly: the second dialog could show the right absolute paths even if they
    // had been stored absolute.
    const zr::ZrIniFile stored(ini);
    EXPECT_EQ(stored.GetString("GRIDMATH", "GridA"), "a.grd");
    EXPECT_EQ(stored.GetString("GRIDMATH", "Output"), "out.grd");

    // Grid B is offered as the open grid, yet the stored grid A must win over that proposal.
    CDlgGridMath again({m_b}, QString());
    again.SetSettingsFile(ini, project);
    // The dialog may show native separators, so the text is converted before it is compared with a
    // Qt path.
    EXPECT_EQ(QDir::fromNativeSeparators(again.FirstCombo()->currentText()), m_a);
    EXPECT_EQ(again.OperatorCombo()->currentIndex(), 2);
    EXPECT_TRUE(again.ConstantCheck()->isChecked());
    EXPECT_EQ(again.ConstantEdit()->text(), "2.5");
    EXPECT_TRUE(again.ConstantFirstCheck()->isChecked());
    // Restoring the check box must also update what depends on it; a checked box beside a disabled
    // edit would be useless.
    EXPECT_TRUE(again.ConstantEdit()->isEnabled());
    EXPECT_EQ(QDir::fromNativeSeparators(again.OutputPath()), m_out);

    // Cancel remembers nothing; without a project nothing is read.
    CDlgGridMath none({m_b}, QString());
    // With an empty settings path the operator stays at index 0, although index 2 was stored by
    // the run above.
    none.SetSettingsFile(QString(), QString());
    EXPECT_EQ(none.OperatorCombo()->currentIndex(), 0);
}
