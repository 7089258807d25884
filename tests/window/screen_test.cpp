#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"
#include "tests/window/findings_support.h"
#include "tests/window/form_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using window::MainWindow;

// Run under a small screen and a scale factor or font resolution (see
// CMakeLists.txt): the window opens within the screen's free area, as large
// as the designed size or that area allows, every control inside it.
TEST(Screen, TheWindowOpensWithinTheFreeAreaWithEveryControlReachable)
{
    const QByteArray setting(DK_SCREEN_SETTING);
    const qsizetype equals = setting.indexOf('=');
    qputenv(setting.left(equals).constData(), setting.mid(equals + 1));
    guitest::FormFixture fixture;
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));
    fbtest::TestDatabase database;
    guitest::fillOrders(database);
    MainWindow &form = fixture.createOn(database.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect available = form.screen()->availableGeometry();
    std::printf("%s: free area %dx%d, window %dx%d\n", DK_SCREEN_SETTING, available.width(), available.height(),
                form.width(), form.height());

    EXPECT_TRUE(available.contains(form.frameGeometry()))
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    const QSize frame = form.frameGeometry().size() - form.size();
    EXPECT_EQ(form.size(), MainWindow::kDesignedSize.boundedTo(available.size() - frame));
    EXPECT_LE(form.minimumWidth(), available.width());
    EXPECT_LE(form.minimumHeight(), available.height());
    for (QWidget *control :
         std::initializer_list<QWidget *>{form.titleLabel, form.progressBar, form.progressLabel, form.countLabel,
                                          form.findingsTabs, form.filterEdit, form.runButton, form.saveButton}) {
        EXPECT_TRUE(form.rect().contains(control->geometry())) << control->objectName().toStdString();
    }
    // The buttons can be pressed.
    EXPECT_EQ(form.childAt(form.runButton->geometry().center()), form.runButton);
    EXPECT_EQ(form.childAt(form.saveButton->geometry().center()), form.saveButton);

    // After a run the finding's column and text are in view, and every column can be reached.
    ASSERT_TRUE(guitest::runToEnd(form));
    guitest::expectFindingColumnVisible(form, DK_SCREEN_SETTING);
}

}  // namespace
