#include "tests/support/qt_printers.h"
#include "tests/window/form_fixture.h"
#include "window/main_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

using window::MainWindow;

// A window without tovek.ini: FormCreate shows its message (closed by the
// fixture) and the window stays unconnected, which is all the layout needs.
struct UnconnectedForm {
    guitest::FormFixture fixture;
    MainWindow *form;
    UnconnectedForm() : form(&fixture.create()) {}
};

TEST(Layout, WindowCaptionSizeAndTitleBarButtons)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowTitle(), "Kontroll");
    EXPECT_EQ(form.size(), QSize(1016, 413));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    // Sizeable: nothing pins the size.
    EXPECT_NE(form.minimumSize(), form.maximumSize());
}

// Every control lies wholly inside the window and on no other.
void expectEveryControlInsideAndApart(MainWindow &form, const char *when)
{
    const QRect inside = form.rect();
    const std::vector<QWidget *> controls{form.titleLabel, form.statementLabel, form.progressBar, form.progressLabel,
                                          form.headingLabel, form.logView, form.runButton, form.saveButton};
    for (QWidget *control : controls) {
        EXPECT_TRUE(control->isVisible()) << when << ": " << control->objectName().toStdString();
        // The heading is text over the list's columns: where the window is
        // narrower than its 700 pixels it is cut at the edge, as the lines are.
        const QRect shown = control == form.headingLabel
                                ? control->geometry().intersected(QRect(0, 0, inside.width(), inside.height()))
                                : control->geometry();
        EXPECT_FALSE(shown.isEmpty()) << when << ": " << control->objectName().toStdString();
        EXPECT_TRUE(inside.contains(shown))
            << when << ": " << control->objectName().toStdString() << " at " << control->geometry().x() << ","
            << control->geometry().y() << " " << control->width() << "x" << control->height();
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QRect a = controls[i]->geometry().intersected(inside);
            QRect b = controls[j]->geometry().intersected(inside);
            EXPECT_FALSE(a.intersects(b)) << when << ": " << controls[i]->objectName().toStdString() << " and "
                                          << controls[j]->objectName().toStdString();
        }
}

// The list and the band follow the window's size, the buttons its lower
// right corner, the heading stays over the columns; the window shrinks no
// further than keeps every control in view.
TEST(Layout, ResizingKeepsEveryControlInViewAndTheListGrows)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    expectEveryControlInsideAndApart(form, "as opened");
    EXPECT_GE(form.progressBar->y(), form.titleLabel->geometry().bottom()) << "the band is below the title line";
    EXPECT_LT(form.progressLabel->geometry().bottom(), form.headingLabel->y()) << "and above the heading";

    const int indent = form.logView->textIndent();
    const struct {
        const char *name;
        QSize asked;
        QSize got;
    } rows[] = {
        {"larger", QSize(1600, 900), QSize(1600, 900)},
        {"smaller", QSize(700, 300), QSize(700, 300)},
        {"below the minimum", QSize(200, 100), MainWindow::kMinimumSize},
        {"back as designed", QSize(1016, 413), QSize(1016, 413)},
    };
    for (const auto &row : rows) {
        form.resize(row.asked);
        QTest::qWait(20);
        EXPECT_EQ(form.size(), row.got) << row.name;
        const QSize size = form.size();
        EXPECT_EQ(form.logView->geometry(), QRect(8, 74, size.width() - 16, size.height() - 74 - 52)) << row.name;
        EXPECT_EQ(form.runButton->geometry(), QRect(size.width() - 192, size.height() - 33, 75, 25)) << row.name;
        EXPECT_EQ(form.saveButton->geometry(), QRect(size.width() - 83, size.height() - 33, 75, 25)) << row.name;
        EXPECT_EQ(form.headingLabel->pos(), QPoint(10, 57)) << row.name;
        EXPECT_EQ(form.logView->textIndent(), indent) << row.name;
        expectEveryControlInsideAndApart(form, row.name);
    }
}

TEST(Layout, ControlsStandAtTheirPlacesWithTheirTexts)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    const QFontMetrics tahoma(form.titleLabel->font());
    const QFontMetrics bold(form.statementLabel->font());
    const QFontMetrics fixed(form.headingLabel->font());

    const struct {
        const char *name;
        QWidget *widget;
        QRect geometry;
    } rows[] = {
        {"titleLabel", form.titleLabel, QRect(8, 8, tahoma.horizontalAdvance(form.titleLabel->text()), tahoma.height())},
        // Empty, it is measured as one blank.
        {"statementLabel", form.statementLabel, QRect(171, 8, bold.horizontalAdvance(u' '), bold.height())},
        {"headingLabel", form.headingLabel, QRect(10, 57, 700, fixed.height())},
        {"logView", form.logView, QRect(8, 74, 1000, 287)},
        {"runButton", form.runButton, QRect(824, 380, 75, 25)},
        {"saveButton", form.saveButton, QRect(933, 380, 75, 25)},
        // The band between the title line and the heading.
        {"progressBar", form.progressBar, QRect(8, 31, 200, 17)},
        {"progressLabel", form.progressLabel, QRect(216, 31, 792, 17)},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.widget->objectName(), row.name);
        EXPECT_EQ(row.widget->geometry(), row.geometry) << row.name;
    }

    EXPECT_EQ(form.titleLabel->text(), "Kontroll av datum i alla tabeller");
    EXPECT_EQ(form.statementLabel->text(), "");
    EXPECT_EQ(form.runButton->text(), "Kör");
    EXPECT_EQ(form.saveButton->text(), "Spara logg");
    EXPECT_EQ(form.logView->count(), 0);
    EXPECT_EQ(form.progressLabel->text(), "");
    EXPECT_EQ(form.progressBar->value(), 0);
}

TEST(Layout, ColumnHeadingWordsStartAtTheColumnsOfTheLog)
{
    const QString heading = MainWindow::ColumnHeading;
    EXPECT_EQ(heading.size(), 100);
    const struct {
        const char *word;
        int at;
    } words[] = {{"TABELL", 0}, {"FÄLT1", 21}, {"FÄLT2", 42}, {"FÄLT3", 63}, {"FEL KOLUMN/VÄRDE", 84}};
    int wordStarts = 0;
    for (int i = 0; i < heading.size(); ++i)
        if (heading[i] != u' ' && (i == 0 || heading[i - 1] == u' '))
            ++wordStarts;
    EXPECT_EQ(wordStarts, 6);  // "FEL" and "KOLUMN/VÄRDE"
    for (const auto &w : words)
        EXPECT_EQ(heading.mid(w.at, QString::fromUtf8(w.word).size()), QString::fromUtf8(w.word)) << w.word;
    EXPECT_FALSE(heading.contains(u'\t'));
}

TEST(Layout, FontsByNameSizeAndWeight)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    const struct {
        const char *name;
        QWidget *widget;
        QString family;
        bool bold;
    } rows[] = {
        {"titleLabel", form.titleLabel, "Tahoma", false},  {"statementLabel", form.statementLabel, "Tahoma", true},
        {"headingLabel", form.headingLabel, "Courier New", false}, {"logView", form.logView, "Courier New", false},
        {"runButton", form.runButton, "Tahoma", false}, {"saveButton", form.saveButton, "Tahoma", false},
    };
    for (const auto &row : rows) {
        const QFont font = row.widget->font();
        EXPECT_EQ(font.family(), row.family) << row.name;
        EXPECT_EQ(font.pixelSize(), 11) << row.name;
        EXPECT_EQ(font.bold(), row.bold) << row.name;
        EXPECT_EQ(QFontInfo(font).pixelSize(), 11) << row.name;
    }
    EXPECT_EQ(form.font().family(), "Tahoma");

    // The log's font must resolve to a fixed-pitch face with Courier New's
    // 7-pixel cells, or the columns do not line up.
    const QFontInfo fixed(form.logView->font());
    EXPECT_TRUE(fixed.fixedPitch()) << fixed.family().toStdString();
    EXPECT_TRUE(fixed.family() == u"Courier New" || fixed.family() == u"Liberation Mono") << fixed.family().toStdString();
    const QFontMetrics metrics(form.logView->font());
    for (const QChar c : QStringLiteral("iW .Ä"))
        EXPECT_EQ(metrics.horizontalAdvance(c), 7) << QString(c).toStdString();
}

// Ink columns (x of every pixel darker than the background) in rows [top, bottom).
std::set<int> inkColumns(const QImage &image, int top, int bottom, int left, int right)
{
    std::set<int> columns;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                columns.insert(x);
    return columns;
}

TEST(Layout, HeadingStandsOverTheColumnsOfTheLogLines)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    // The heading itself as a log line must be drawn at exactly the same x
    // positions, pixel for pixel, as the heading above the list.
    form.logView->appendLine(MainWindow::ColumnHeading);
    form.logView->appendLine(QStringLiteral("ORDERS               ORDERNO              AKTID"));
    form.logView->flushPending();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage image = guitest::paintedImage(&form);

    const QRect heading = form.headingLabel->geometry();
    const QPoint listTop = form.logView->viewport()->mapTo(&form, QPoint(0, 0));
    const QRect firstRow = form.logView->visualRect(form.logView->model()->index(0, 0)).translated(listTop);
    ASSERT_EQ(firstRow.height(), 14);
    const int right = listTop.x() + form.logView->viewport()->width();
    const std::set<int> headingInk = inkColumns(image, heading.top(), heading.bottom() + 1, 0, right);
    const std::set<int> lineInk = inkColumns(image, firstRow.top(), firstRow.bottom() + 1, 0, right);
    ASSERT_FALSE(headingInk.empty());
    EXPECT_EQ(*headingInk.begin(), *lineInk.begin());
    EXPECT_EQ(headingInk, lineInk);

    // The second line's words start in the columns of "TABELL", "FÄLT1", "FÄLT2".
    const QRect secondRow = firstRow.translated(0, 14);
    const std::set<int> secondInk = inkColumns(image, secondRow.top(), secondRow.bottom() + 1, 0, right);
    for (const int column : {0, 21, 42}) {
        const int x = heading.left() + column * 7;
        EXPECT_TRUE(secondInk.count(x) || secondInk.count(x + 1)) << "column " << column;
        EXPECT_TRUE(headingInk.count(x) || headingInk.count(x + 1)) << "column " << column;
    }
}

TEST(Layout, LongLinesAreCutAtTheRightEdgeWithoutSidewaysScrolling)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    const QString longLine = QString(200, u'W') + QStringLiteral("=2014-06-05 9:30:00");
    for (int i = 0; i < 100; ++i)
        form.logView->appendLine(longLine);
    form.logView->flushPending();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.logView->setCurrentIndex(form.logView->model()->index(5, 0));
    form.logView->scrollTo(form.logView->model()->index(5, 0));

    EXPECT_EQ(form.logView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.logView->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form.logView->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(form.logView->verticalScrollBar()->isVisible());
    EXPECT_EQ(form.logView->geometry(), QRect(8, 74, 1000, 287));  // no shrinking to whole lines

    // The row is painted up to the viewport's right edge (no "..." leaving a gap).
    const QImage image = guitest::paintedImage(form.logView->viewport());
    const QRect row = form.logView->visualRect(form.logView->model()->index(0, 0));
    const std::set<int> ink = inkColumns(image, row.top(), row.bottom() + 1, 0, image.width());
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(*ink.rbegin(), image.width() - 8);
}

TEST(Layout, ListTakesOneSelectedLineAtATime)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    for (const char *line : {"a", "b", "c"})
        form.logView->appendLine(QString::fromLatin1(line));
    form.logView->flushPending();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The user's clicks, a Ctrl-click and a Shift-click included, leave one line selected.
    QWidget *viewport = form.logView->viewport();
    auto centre = [&](int row) { return form.logView->visualRect(form.logView->model()->index(row, 0)).center(); };
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(2));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, centre(1));
    const QModelIndexList selected = form.logView->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 1);
    QTest::keyClick(form.logView, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form.logView->selectionModel()->selectedRows().size(), 1);
    // Lines stay in the order appended.
    EXPECT_EQ(form.logView->model()->index(2, 0).data().toString(), "c");
}

TEST(Layout, FocusStartsOnKorAndTabWalksKorListSpara)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.runButton);

    QWidget *const expected[] = {form.logView, form.saveButton, form.runButton, form.logView};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    for (QWidget *label : {static_cast<QWidget *>(form.titleLabel), static_cast<QWidget *>(form.headingLabel),
                           static_cast<QWidget *>(form.statementLabel)})
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
}

TEST(Layout, EnterPressesOnlyTheFocusedButton)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Keep the real handlers out: "Spara logg" would open the dialog.
    form.runButton->disconnect();
    form.saveButton->disconnect();
    QSignalSpy run(form.runButton, &QPushButton::clicked);
    QSignalSpy save(form.saveButton, &QPushButton::clicked);

    EXPECT_FALSE(form.runButton->isDefault());
    EXPECT_FALSE(form.saveButton->isDefault());
    form.logView->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(form.logView, key);
    EXPECT_EQ(run.count(), 0);
    EXPECT_EQ(save.count(), 0);

    form.saveButton->setFocus();
    QTest::keyClick(form.saveButton, Qt::Key_Return);
    QTest::keyClick(form.saveButton, Qt::Key_Space);
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(run.count(), 0);
}

}  // namespace
