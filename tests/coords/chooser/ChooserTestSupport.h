#pragma once
// Shared pieces of the chooser tests: a table over a scratch storage file,
// English texts, scripted questions, and a modal runner per dialog type.
#include "coords/chooser/CDlgSetProjection.h"
#include "coords/chooser/CNewLocalTransformDlg.h"
#include "coords/chooser/NewProjectionMethodDlg.h"
#include "libs/geodesy/CProjectionTable.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace chooser_test {

class ChooserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("geodesy/UserCoordinateSystems.sqlite"));
        m_table = std::make_unique<CProjectionTable>(m_path);
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(m_language);
    }

    // Runs `fill` on every dialog of type D run modally, then presses its OK;
    // other dialogs are cancelled.
    template <class D>
    void OnModal(std::function<void(D&)> fill)
    {
        zr::ZrModalDialog::SetRunner([fill](QDialog& dialog) {
            auto* d = dynamic_cast<D*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            fill(*d);
            return d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // A chooser opened as every caller opens it.
    std::unique_ptr<CDlgSetProjection> Open(const QString& name, const QString& proj4, int projectedOnly = 0)
    {
        auto dlg = std::make_unique<CDlgSetProjection>();
        dlg->m_strXName = QStringLiteral("X");
        dlg->m_strYName = QStringLiteral("Y");
        dlg->SetProjectedOnly(projectedOnly);
        dlg->m_coordParam.SetFromProj4(*m_table, name, proj4);
        dlg->SetProjectionTable(m_table.get());
        dlg->OnInitDialog();
        return dlg;
    }

    static bool Select(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i < 0)
            return false;
        combo->setCurrentIndex(i);
        return true;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<CProjectionTable> m_table;
    int m_language = 1;
};

} // namespace chooser_test
