#pragma once
// Shared by the dialog tests: scripted answers for every question, and a
// modal runner that hands the dialog of the expected class to the test.
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>

#include <functional>

#include <gtest/gtest.h>

namespace gmdlgtest {

// Installs `fill` as the modal runner for one scope: it gets the dialog
// (of class T) and drives it; the runner answers the dialog's result.
template <class T>
class ScriptedRun {
public:
    explicit ScriptedRun(std::function<void(T&)> fill)
    {
        zr::ZrModalDialog::SetRunner([this, fill](QDialog& d) {
            auto* dlg = dynamic_cast<T*>(&d);
            ++runs;
            if (!dlg) {
                ADD_FAILURE() << "another dialog than the one expected ran";
                return int(QDialog::Rejected);
            }
            fill(*dlg);
            return dlg->result();
        });
    }
    ~ScriptedRun() { zr::ZrModalDialog::SetRunner({}); }
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;
    int runs = 0;
};

// Scripted message boxes for the whole test.
class DialogTest : public ::testing::Test {
protected:
    zr::ZrScriptedUi m_scripted;
    QStringList Messages() const { return zr::ZrUiScript::ShownMessages(); }
};

} // namespace gmdlgtest
