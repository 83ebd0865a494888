// The column-name dialogs of the magnetotelluric imports: the owner's names
// come back only from an OK with every box filled.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>
#include <memory>

#include "import/mt/names/CDlgImportColumnNames.h"
#include "platform/ui/ZrUiSeams.h"

namespace columnnamestest {

struct Member {
    const char* what;
    std::function<std::unique_ptr<CDlgImportColumnNames>()> make;
    const std::vector<ZrColumnNameField>* fields;
    QStringList defaults;
};

std::vector<Member> Members()
{
    return {
        {"MT EDI resistivity", [] { return std::make_unique<CDlgImportMTEDI_Res>(); }, &CDlgImportMTEDI_Res::Fields(),
         CDlgImportMTEDI_Res::Defaults()},
        {"MT EDI impedance", [] { return std::make_unique<CDlgImportMTEDI_Imp>(); }, &CDlgImportMTEDI_Imp::Fields(),
         CDlgImportMTEDI_Imp::Defaults()},
        {"EH4 resistivity", [] { return std::make_unique<CDlgImportEH4_Res>(); }, &CDlgImportEH4_Res::Fields(),
         CDlgImportEH4_Res::Defaults()},
        {"EH4 impedance", [] { return std::make_unique<CDlgImportEH4_Imp>(); }, &CDlgImportEH4_Imp::Fields(),
         CDlgImportEH4_Imp::Defaults()},
    };
}

QStringList Numbered(const char* prefix, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(i));
    return out;
}

class NamesRunnerGuard {
public:
    explicit NamesRunnerGuard(zr::ZrModalDialog::Runner r) { zr::ZrModalDialog::SetRunner(std::move(r)); }
    ~NamesRunnerGuard() { zr::ZrModalDialog::SetRunner({}); }
};

// Each field is bound to the edit box of its control number and receives the
// owner's text at initialisation; named members and the indexed view agree.
TEST(ColumnNameDialogs, FieldsFillTheirOwnBoxes)
{
    for (const Member& m : Members()) {
        SCOPED_TRACE(m.what);
        auto dlg = m.make();
        const int n = dlg->FieldCount();
        ASSERT_EQ(n, static_cast<int>(m.fields->size()));
        ASSERT_EQ(m.defaults.size(), n);
        const QStringList names = Numbered("name", n);
        dlg->SetNames(names);
        dlg->OnInitDialog();
        for (int i = 0; i < n; ++i) {
            auto* edit = qobject_cast<QLineEdit*>(dlg->GetDlgItem((*m.fields)[static_cast<size_t>(i)].controlId));
            ASSERT_NE(edit, nullptr) << i;
            EXPECT_EQ(edit, dlg->Edit(i));
            EXPECT_EQ(edit->text(), names[i]);
            EXPECT_EQ(dlg->FieldIndex(dlg->FieldKeys()[i]), i);
        }
        EXPECT_NE(dlg->GetDlgItem(1), nullptr);
        EXPECT_NE(dlg->GetDlgItem(2), nullptr);
    }
    CDlgImportEH4_Imp imp;
    imp.SetNames(CDlgImportEH4_Imp::Defaults());
    EXPECT_EQ(imp.m_ZXYImag, QStringLiteral("ZXY Imaginary Part"));
    EXPECT_EQ(imp.FieldIndex(QStringLiteral("ZXXError")), -1);
    CDlgImportMTEDI_Res res;
    res.m_PhaseYXMin = QStringLiteral("owner text");
    EXPECT_EQ(res.Name(res.FieldIndex(QStringLiteral("PhaseYXMin"))), QStringLiteral("owner text"));
}

// Clearing any one box refuses OK: the dialog stays open with every edit in
// place and the fields keep the owner's names; a later OK with the box
// filled takes all edits.
TEST(ColumnNameDialogs, AnEmptyBoxKeepsTheDialogOpenAndTheFieldsUnchanged)
{
    zr::ZrScriptedUi scripted;
    for (const Member& m : Members()) {
        auto probe = m.make();
        const int n = probe->FieldCount();
        for (const QString& emptied : {QString(), QStringLiteral("")}) {
            for (int cleared = 0; cleared < n; ++cleared) {
                SCOPED_TRACE(std::string(m.what) + " box " + std::to_string(cleared));
                auto dlg = m.make();
                dlg->SetNames(m.defaults);
                dlg->OnInitDialog();
                const QStringList edits = Numbered("edited", n);
                for (int i = 0; i < n; ++i)
                    dlg->Edit(i)->setText(edits[i]);
                dlg->Edit(cleared)->setText(emptied);
                zr::ZrUiScript::ClearRecords();
                dlg->OnOK();
                EXPECT_NE(dlg->result(), QDialog::Accepted);
                EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
                EXPECT_EQ(dlg->Names(), m.defaults);
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(dlg->Edit(i)->text(), i == cleared ? QString() : edits[i]);
                dlg->Edit(cleared)->setText(QStringLiteral("filled"));
                dlg->OnOK();
                EXPECT_EQ(dlg->result(), QDialog::Accepted);
                QStringList expected = edits;
                expected[cleared] = QStringLiteral("filled");
                EXPECT_EQ(dlg->Names(), expected);
            }
        }
    }
}

// Through the modal seam, as an owner runs it: Cancel after edits returns the
// owner's names untouched; OK returns the edits, duplicates included.
TEST(ColumnNameDialogs, OwnerGetsEditsOnlyOnOk)
{
    zr::ZrScriptedUi scripted;
    for (const Member& m : Members()) {
        SCOPED_TRACE(m.what);
        for (const bool pressOk : {false, true}) {
            auto dlg = m.make();
            const int n = dlg->FieldCount();
            QStringList owner = m.defaults;
            const NamesRunnerGuard guard([&](QDialog& d) {
                auto& names = static_cast<CDlgImportColumnNames&>(d);
                // What the user found in the boxes is the owner's names.
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(names.Edit(i)->text(), owner[i]);
                for (int i = 0; i < n; ++i)
                    names.Edit(i)->setText(QStringLiteral("same"));
                if (!pressOk) {
                    d.reject();
                    return d.result();
                }
                names.OnOK();
                return d.result();
            });
            dlg->SetNames(owner);
            const int r = dlg->DoModal();
            if (r == QDialog::Accepted)
                owner = dlg->Names();
            if (pressOk) {
                EXPECT_EQ(r, QDialog::Accepted);
                EXPECT_EQ(owner, QStringList(n, QStringLiteral("same")));
            } else {
                EXPECT_EQ(r, QDialog::Rejected);
                EXPECT_EQ(owner, m.defaults);
                EXPECT_EQ(dlg->Names(), m.defaults);
            }
        }
    }
}

} // namespace columnnamestest
