#include <gtest/gtest.h>

#include "database/CDlgGridView.h"

TEST(DatabaseViewTest, ViewWithoutDatabaseRefusesSave)
{
    CDlgGridView view;
    view.SetDatabaseFile(QStringLiteral("/nonexistent/x.zdb"), QStringLiteral("x.zdb"), true);
    EXPECT_EQ(view.GetDataBase(), nullptr);
    EXPECT_FALSE(view.SaveDatabase());
    EXPECT_FALSE(view.IsNewDatabase());
}
