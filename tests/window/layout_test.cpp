/*
 * Checks the main window's looks and its answers to the keyboard while it has no database:
 * geometry, texts, fonts, headings, tooltips, Tab order, accessible names and button keys. Each
 * test builds its own window through UnconnectedForm, so nothing carries over to the next. Tests
 * that depend on the window being on screen or on the focus first show it and wait until it is
 * exposed or active; the others read the widgets straight after creation. expectTheDescribedLook
 * states the layout rules relative to the window's size, and the resize test applies them after
 * each change.
 */
#include "tests/support/qt_printers.h"
#include "tests/support/stored_value.h"
#include "tests/window/form_fixture.h"
#include "window/findings_model.h"
#include "window/format_trial_box.h"
#include "window/main_window.h"
#include "window/summary_view.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using window::FindingsModel;
using window::MainWindow;

// A window without tovek.ini: FormCreate shows its message (closed by the
// fixture) and the window stays unconnected, which is all the layout needs.
struct UnconnectedForm {
    // Must stay declared above form: members are initialised in that order, and the constructor
    // calls fixture.create() to get the window whose address form keeps without owning it.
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

// geometry() is relative to a widget's parent, so a control belongs in this list only if its
// coordinates count from the window's own corner. findingsView lies inside findingsTabs and is
// covered by the tabs.
std::vector<QWidget *> controlsOf(MainWindow &form)
{
    return {form.titleLabel,   form.statementLabel, form.progressBar, form.progressLabel, form.countLabel,
            form.findingsTabs, form.filterEdit,     form.runButton,   form.saveButton};
}

// Every control lies wholly inside the window and on no other; from top to
// bottom: the title line, the band, the table, the row of the filter and
// the buttons at the lower right.
void expectTheDescribedLook(MainWindow &form, const char *when)
{
    const QRect inside = form.rect();
    const std::vector<QWidget *> controls = controlsOf(form);
    for (QWidget *control : controls) {
        const QRect shown = control->geometry();
        EXPECT_TRUE(control->isVisible()) << when << ": " << control->objectName().toStdString();
        // A null rectangle intersects nothing, so a control collapsed to no size would pass the
        // overlap check further down; it has to fail here.
        EXPECT_FALSE(shown.isEmpty()) << when << ": " << control->objectName().toStdString();
        EXPECT_TRUE(inside.contains(shown))
            << when << ": " << control->objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " "
            << shown.width() << "x" << shown.height();
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << when << ": " << controls[i]->objectName().toStdString() << " and "
                << controls[j]->objectName().toStdString();
    EXPECT_EQ(form.titleLabel->pos(), QPoint(8, 8)) << when;
    EXPECT_EQ(form.statementLabel->x(), 171) << when;
    // bottom() is the last pixel row inside a rectangle, y + height - 1, so controls may touch but
    // not share a row: one at y 8 and 13 high ends at 20, and the next may start at 21.
    EXPECT_GT(form.progressBar->y(), form.titleLabel->geometry().bottom()) << when;
    EXPECT_GT(form.findingsTabs->y(), form.progressLabel->geometry().bottom()) << when;
    EXPECT_GT(form.runButton->y(), form.findingsTabs->geometry().bottom()) << when;
    // The buttons keep their size and their distance to the lower right corner.
    const QSize size = form.size();
    // At 1016 x 413 this gives (824, 380), ending at x 899. The save button runs from 933 to 1008,
    // which leaves 8 pixels to the right edge and, as 380 + 25 = 405, 8 below.
    EXPECT_EQ(form.runButton->geometry(), QRect(size.width() - 192, size.height() - 33, 75, 25)) << when;
    EXPECT_EQ(form.saveButton->geometry(), QRect(size.width() - 83, size.height() - 33, 75, 25)) << when;
    // The table takes what the window gives.
    EXPECT_EQ(form.findingsTabs->x(), 8) << when;
    EXPECT_EQ(form.findingsTabs->width(), size.width() - 16) << when;
}

// One window goes through the sizes in turn, so the last row also shows that the designed layout
// comes back after the squeeze to the minimum. The designed size must stay first, because the
// larger window is compared with the table height taken there.
TEST(Layout, TheLayoutFollowsTheWindowsSize)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const struct {
        const char *name;
        QSize asked;
        QSize got;
    } rows[] = {
        {"as designed", QSize(1016, 413), QSize(1016, 413)},
        {"larger", QSize(1600, 900), QSize(1600, 900)},
        {"smaller", QSize(700, 300), QSize(700, 300)},
        {"below the minimum", QSize(200, 100), MainWindow::kMinimumSize},
        {"back as designed", QSize(1016, 413), QSize(1016, 413)},
    };
    int tableHeightAsDesigned = 0;
    for (const auto &row : rows) {
        form.resize(row.asked);
        // Runs the event loop for a moment, so layout work that resize left for later is done
        // before the geometry is read.
        QTest::qWait(20);
        EXPECT_EQ(form.size(), row.got) << row.name;
        expectTheDescribedLook(form, row.name);
        if (tableHeightAsDesigned == 0)
            tableHeightAsDesigned = form.findingsTabs->height();
        // Holds for the 900 high row alone: the minimum cannot be higher than 300, since 700 x 300
        // is expected to be granted as asked.
        if (row.got.height() > 413) {
            EXPECT_GT(form.findingsTabs->height(), tableHeightAsDesigned) << row.name;
        }
    }
    // As designed, the table stands about where the list stood (8, 74, 1000 x 287).
    EXPECT_NEAR(form.findingsView->mapTo(&form, QPoint(0, 0)).y(), 74, 40);
    // This height is that of the whole tab widget, tab bar included, while the position above is
    // the list's own, whose top may lie anywhere from 34 to 114.
    EXPECT_GE(tableHeightAsDesigned, 240);
}

// The window is not shown here, so everything checked must be in place when create returns.
// Without a run the log has no lines at all, not even a closing one.
TEST(Layout, ControlsHaveTheirTexts)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    EXPECT_EQ(form.titleLabel->text(), "Kontroll av datum i alla tabeller");
    EXPECT_EQ(form.statementLabel->text(), "");
    EXPECT_EQ(form.runButton->text(), "Kör");
    EXPECT_EQ(form.saveButton->text(), "Spara logg");
    EXPECT_EQ(form.filterEdit->placeholderText(), "Filtrera");
    EXPECT_EQ(form.progressLabel->text(), "");
    EXPECT_EQ(form.countLabel->text(), "0 av 0 visas");
    EXPECT_EQ(form.progressBar->value(), 0);
    EXPECT_TRUE(guitest::logLines(*form.findingsView).isEmpty());
    EXPECT_EQ(form.findingsTabs->count(), 2);
    EXPECT_EQ(form.findingsTabs->tabText(0), "Felaktiga datum");
    EXPECT_EQ(form.findingsTabs->tabText(1), "Sammanfattning");
    EXPECT_EQ(form.findingsTabs->currentWidget(), form.findingsView);
}

// The list's heading is the table's header: the log's columns, in its order.
TEST(Layout, TheTablesHeaderNamesTheLogsColumns)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    const QStringList expected{"Tabell", "Fält1", "Fält2", "Fält3", "Fel kolumn/värde", "Orsak"};
    QAbstractItemModel *model = form.findingsView->model();
    ASSERT_EQ(model->columnCount(), expected.size());
    for (int column = 0; column < expected.size(); ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), expected[column]) << column;
    const QStringList summary{"Tabell", "Kolumn", "Antal", "Längder", "Första lagrade värde", "Sista lagrade värde"};
    QAbstractItemModel *summaryModel = form.summaryView->summaryTable->model();
    ASSERT_EQ(summaryModel->columnCount(), summary.size());
    for (int column = 0; column < summary.size(); ++column)
        EXPECT_EQ(summaryModel->headerData(column, Qt::Horizontal).toString(), summary[column]) << column;
}

// font() gives the font that was asked for, so the family names match even where Tahoma or Courier
// New is not installed. QFontInfo tells what the system really picked, and that font must still
// have a fixed pitch for characters to line up between rows.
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
        {"titleLabel", form.titleLabel, "Tahoma", false},
        {"statementLabel", form.statementLabel, "Tahoma", true},
        {"findingsView", form.findingsView, "Courier New", false},
        {"runButton", form.runButton, "Tahoma", false},
        {"saveButton", form.saveButton, "Tahoma", false},
    };
    for (const auto &row : rows) {
        const QFont font = row.widget->font();
        EXPECT_EQ(font.family(), row.family) << row.name;
        // pixelSize() is -1 for a font set in points, so 11 also shows that the size was given in
        // pixels.
        EXPECT_EQ(font.pixelSize(), 11) << row.name;
        EXPECT_EQ(font.bold(), row.bold) << row.name;
    }
    EXPECT_EQ(form.font().family(), "Tahoma");
    const QFontInfo fixed(form.findingsView->font());
    EXPECT_TRUE(fixed.fixedPitch()) << fixed.family().toStdString();
}

// Lines that a wide value makes: the table scrolls sideways to every column,
// and what a cell cannot show is cut with "..." and whole in its tooltip.
TEST(Layout, WideFindingsScrollSidewaysAndLongTextsAreElided)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    check::Finding finding;
    finding.table = QStringLiteral("ORDERS");
    finding.keyNames = {QStringLiteral("ORDERNO"), QString(), QString()};
    finding.keyValues = {QString(60, u'7'), QString(), QString()};
    finding.column = QString(200, u'W');
    finding.text = QStringLiteral("2014-06-05 9:30:00");
    finding.stored = fbtest::storedValue(2014, 6, 5, 9, 30);
    form.findingsView->appendFindings({finding, finding});
    form.findingsView->flushPending();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Fits the columns once the window is exposed; the wait after it lets the scroll bar take its
    // new range before maximum() is read.
    form.findingsView->fitColumns();
    QTest::qWait(20);

    EXPECT_EQ(form.findingsView->textElideMode(), Qt::ElideRight);
    QScrollBar *sideways = form.findingsView->horizontalScrollBar();
    EXPECT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    QTest::qWait(20);
    const QHeaderView *header = form.findingsView->horizontalHeader();
    // The position counts from the viewport's left edge as scrolled now, so position plus width is
    // where the column ends. One pixel of slack is allowed: in a viewport 900 wide it may end at
    // 901.
    EXPECT_LE(header->sectionViewportPosition(FindingsModel::ReasonColumn) +
                  header->sectionSize(FindingsModel::ReasonColumn),
              form.findingsView->viewport()->width() + 1);
    // A key of 60 digits is cut to the column (20 characters wide at most).
    const QModelIndex key = form.findingsView->model()->index(0, FindingsModel::Key1Column);
    EXPECT_LT(header->sectionSize(FindingsModel::Key1Column),
              QFontMetrics(form.findingsView->font()).horizontalAdvance(key.data().toString()));
    // The column's heading says only "Fält1", so the tooltip has to give the key's own name beside
    // the uncut digits.
    EXPECT_EQ(key.data(Qt::ToolTipRole).toString(), QStringLiteral("ORDERNO = ") + QString(60, u'7'));
    const QModelIndex value = form.findingsView->model()->index(0, FindingsModel::FindingColumn);
    EXPECT_TRUE(
        value.data(Qt::ToolTipRole).toString().startsWith(finding.column + QStringLiteral("=2014-06-05 9:30:00")));
}

TEST(Layout, FocusStartsOnKorAndTabWalksEveryControl)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    form.activateWindow();
    // focusWidget() is null until a window of the application is active, so the walk cannot start
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.runButton);

    // "Kör", the list, "Spara logg", as the window always had it; the tabs and the filter follow.
    QWidget *tabBar = form.findingsTabs->tabBar();
    // "Kör" is the starting point and stands last to close the circle. A QTableView moves from
    // cell to cell on Tab unless tabKeyNavigation is off, so the step from the list to "Spara
    // logg" holds only while the list lets Tab pass.
    QWidget *const expected[] = {form.findingsView, form.saveButton, tabBar, form.filterEdit, form.runButton};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    for (QWidget *label : {static_cast<QWidget *>(form.titleLabel), static_cast<QWidget *>(form.statementLabel),
                           static_cast<QWidget *>(form.progressLabel), static_cast<QWidget *>(form.countLabel)})
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();

    // Ctrl+F goes to the filter from anywhere, the summary's tab included.
    form.findingsTabs->setCurrentIndex(1);
    // The focus starts away from the filter with the other page in front, so both checks hold only
    // if the shortcut changes the tab and moves the focus.
    form.runButton->setFocus();
    QTest::keyClick(form.runButton, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.filterEdit);
    EXPECT_EQ(form.findingsTabs->currentWidget(), form.findingsView);
}

// Shift+Tab walks the cycle back. With the summary's tab shown, the list is
// not there to take focus: Tab from "Kör" goes on to "Spara logg", and the
// summary's table comes after the tabs.
TEST(Layout, ShiftTabWalksBackAndTheSummaryHasItsPlaceAfterTheTabs)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget *tabBar = form.findingsTabs->tabBar();
    const window::FormatTrialBox &trial = *form.summaryView->formatTrial;
    // isHidden() is true only for a widget hidden on its own account; isVisible() would be false
    // for the whole page while its tab is behind, and would prove nothing.
    EXPECT_TRUE(trial.regionalSettingsButton->isHidden()) << "no page of the system's for the formats here";
    const struct {
        QWidget *page;
        std::vector<QWidget *> cycle;  // from "Kör" on, back to it
    } pages[] = {
        {form.findingsView, {form.findingsView, form.saveButton, tabBar, form.filterEdit, form.runButton}},
        // The formats to try come before the table (the button for the
        // system's settings only where the system has a page for them).
        {form.summaryView,
         {form.saveButton, tabBar, trial.dateFormatEdit, trial.timeFormatEdit, trial.tryButton, trial.suggestionButton,
          trial.ownFormatsButton, form.summaryView->summaryTable, form.filterEdit, form.runButton}},
    };
    for (const auto &page : pages) {
        form.findingsTabs->setCurrentWidget(page.page);
        const std::string pageName = page.page->objectName().toStdString();
        // Set after the page change, so each walk begins at "Kör" wherever the change left the
        // focus.
        form.runButton->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), form.runButton) << pageName;
        for (QWidget *next : page.cycle) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next) << pageName << ": Tab to " << next->objectName().toStdString();
        }
        ASSERT_EQ(QApplication::focusWidget(), form.runButton) << pageName;
        // Back: each control of the cycle before it, "Kör" last.
        for (auto previous = page.cycle.rbegin() + 1; previous != page.cycle.rend(); ++previous) {
            // The reversed cycle begins with "Kör", where the focus already is, so the loop starts
            // one further on. With the list in front the steps are filter, tab bar, "Spara logg",
            // list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), *previous)
                << pageName << ": Shift+Tab to " << (*previous)->objectName().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.runButton) << pageName;
    }
}

// A table and a line edit have no caption of their own for a screen reader to speak, so the name
// must be set on the widget.
TEST(Layout, TheTableTheFilterAndTheSummaryHaveAccessibleNames)
{
    UnconnectedForm f;
    MainWindow &form = *f.form;
    const struct {
        QWidget *widget;
        const char *name;
    } rows[] = {
        {form.findingsView, "Felaktiga datum"},
        {form.filterEdit, "Filtrera"},
        {form.summaryView->summaryTable, "Sammanfattning per tabell och kolumn"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.widget->accessibleName(), QString::fromUtf8(row.name)) << row.name;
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
    // disconnect() without arguments drops every connection to the button's signals, so the spies
    // must be made after it or they would count nothing.
    QSignalSpy run(form.runButton, &QPushButton::clicked);
    QSignalSpy save(form.saveButton, &QPushButton::clicked);

    EXPECT_FALSE(form.runButton->isDefault());
    EXPECT_FALSE(form.saveButton->isDefault());
    for (QWidget *focused : {static_cast<QWidget *>(form.findingsView), static_cast<QWidget *>(form.filterEdit)}) {
        focused->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(focused, key);
    }
    EXPECT_EQ(run.count(), 0);
    EXPECT_EQ(save.count(), 0);

    form.saveButton->setFocus();
    // Return and Space each make one click on the focused button, hence the count of two, and
    // "Kör" gets neither.
    QTest::keyClick(form.saveButton, Qt::Key_Return);
    QTest::keyClick(form.saveButton, Qt::Key_Space);
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(run.count(), 0);
}

}  // namespace
