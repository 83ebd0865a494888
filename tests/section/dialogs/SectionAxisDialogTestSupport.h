#pragma once
// The horizontal axis choices every section layer dialog offers behave alike;
// their tests check them through this one helper.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace secaxisdialogtest {

// A logarithmic horizontal axis moves the starting point to the third entry
// (the line's own axis cannot start at a logarithm's zero) and enables its
// base; a linear one moves it back to the first.
template <class Dialog>
void ExpectXLogMovesTheStartingPoint(Dialog& d)
{
    d.m_xLog->setChecked(true);
    d.OnXLog();
    EXPECT_EQ(d.m_xAxisSet->currentIndex(), 2);
    EXPECT_TRUE(d.m_xLogBase->isEnabled());
    d.m_xLog->setChecked(false);
    d.OnXLog();
    EXPECT_EQ(d.m_xAxisSet->currentIndex(), 0);
}

} // namespace secaxisdialogtest
