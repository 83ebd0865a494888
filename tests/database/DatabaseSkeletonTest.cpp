/*
 * Drives the grid view without a main frame: SetDatabaseFile only names the file, and
 * OnInitialUpdate then creates or opens the database.
 */
#include <gtest/gtest.h>

#include "database/CDlgGridView.h"

#include <QTemporaryDir>

#include "libs/linedb/ZrDataBase.h"

TEST(DatabaseViewTest, ViewWithoutDatabaseRefusesSave)
{
    CDlgGridView view;
    view.SetDatabaseFile(QStringLiteral("/nonexistent/x.zdb"), QStringLiteral("x.zdb"), true);
    EXPECT_EQ(view.GetDataBase(), nullptr);
    EXPECT_FALSE(view.SaveDatabase());
    // The view does not count as new despite the true flag, as it holds no database.
    EXPECT_FALSE(view.IsNewDatabase());
}

TEST(DatabaseViewTest, NewDatabaseIsCreatedAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.zdb"));
    {
        CDlgGridView view;
        view.SetDatabaseFile(path, QStringLiteral("new.zdb"), true);
        view.OnInitialUpdate();
        ASSERT_NE(view.GetDataBase(), nullptr);
        EXPECT_TRUE(view.SaveDatabase());
    }
    // The first view is gone by now, and false asks for the existing file.
    CDlgGridView view;
    view.SetDatabaseFile(path, QStringLiteral("new.zdb"), false);
    view.OnInitialUpdate();
    EXPECT_NE(view.GetDataBase(), nullptr);
}
