#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"
#include "tests/window/run_support.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using window::MainWindow;

// Ten tables with dates, one of them with a wrong one before ten o'clock
// (a finding where the hour has no leading zero).
void fillTenTables(fbtest::TestDatabase &database)
{
    for (int i = 0; i < 10; ++i)
        database.execute({QStringLiteral("create table T%1 (ID integer not null primary key, D timestamp)").arg(i),
                          QStringLiteral("insert into T%1 values (1, '2014-06-05 %2:30:00')")
                              .arg(i)
                              .arg(i == 3 ? QStringLiteral("09") : QStringLiteral("12"))});
    database.disconnect();
}

// The outcome shows whole: the painted line ends with it, and the label,
// inside the window, is wide enough for it.
void expectTheOutcomeWhole(MainWindow &form, const QString &outcome, const std::string &when)
{
    const window::BandLabel *band = form.progressLabel;
    EXPECT_EQ(band->outcome(), outcome) << when;
    EXPECT_TRUE(band->shownText().endsWith(outcome)) << when << ": " << band->shownText().toStdString();
    EXPECT_GE(band->width(), QFontMetrics(band->font()).horizontalAdvance(outcome)) << when;
    EXPECT_TRUE(form.rect().contains(band->geometry())) << when;
    EXPECT_TRUE(band->isVisible()) << when;
}

// Whatever the band holds, the outcome the user came for stays whole at
// every width the window allows; the long reason stands under the band,
// wrapped within the window.
TEST(Band, TheOutcomeStaysWholeAtEverySizeTheWindowAllows)
{
    fbtest::TestDatabase database;
    fillTenTables(database);
    const struct {
        const char *name;
        bool leadingZero;  // formats that rule out every finding
        QString outcome;
        bool note;
    } rows[] = {
        {"nothing can be a finding", true, QStringLiteral("Hittade inga felaktiga datum"), true},
        {"a finding", false, QStringLiteral("1 felaktigt datum"), false},
    };
    for (const auto &row : rows) {
        fbtest::ScopedFormats formats(fbtest::swedishFormats(row.leadingZero));
        guitest::FormFixture fixture;
        MainWindow &form = fixture.createOn(database.path());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(guitest::runToEnd(form)) << row.name;
        EXPECT_TRUE(form.progressLabel->text().startsWith(u"Klar på ")) << form.progressLabel->text().toStdString();
        EXPECT_EQ(form.noteLabel->isVisible(), row.note) << row.name;
        if (row.note) {
            EXPECT_EQ(form.noteLabel->text(),
                      "Med de här datum- och tidsformaten kan inget datum få fel längd, så "
                      "inga rader behövde läsas.");
            EXPECT_FALSE(form.progressLabel->text().contains(u"behövde")) << form.progressLabel->text().toStdString();
        }
        for (const bool rerunShown : {false, true}) {
            if (rerunShown) {
                // "Kör igen" beside the band takes its room too.
                QEvent localeChange(QEvent::LocaleChange);
                QCoreApplication::sendEvent(&form, &localeChange);
                ASSERT_TRUE(form.rerunButton->isVisible()) << row.name;
            }
            for (const QSize size : {MainWindow::kDesignedSize, QSize(700, 300), MainWindow::kMinimumSize}) {
                form.resize(size);
                QTest::qWait(20);
                ASSERT_EQ(form.size(), size) << row.name;
                const std::string when = std::string(row.name) + (rerunShown ? ", with Kör igen, " : ", ") +
                                         std::to_string(size.width()) + " wide";
                expectTheOutcomeWhole(form, row.outcome, when);
                if (row.note) {
                    EXPECT_TRUE(form.rect().contains(form.noteLabel->geometry())) << when;
                    EXPECT_GT(form.findingsTabs->y(), form.noteLabel->geometry().bottom()) << when;
                }
            }
        }
    }
}

// Tables with "$" in the name are not read; the end of the run names them,
// and the log stays as it was.
TEST(Band, TablesLeftOutByRuleAreNamedAtTheEnd)
{
    guitest::TestFormats formats;
    fbtest::TestDatabase database;
    database.execute({"create table ORDRAR (ID integer not null primary key, D timestamp)",
                      "insert into ORDRAR values (1, '2014-06-05 12:30:00')",
                      "create table KASSA$LOGG (ID integer not null primary key, D timestamp)",
                      "insert into KASSA$LOGG values (1, '2014-06-05 09:30:00')", "create table X$1 (D timestamp)"});
    database.disconnect();
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(guitest::runToEnd(form));
    EXPECT_EQ(guitest::logLines(*form.findingsView), (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    EXPECT_EQ(form.progressLabel->outcome(), "Hittade inga felaktiga datum");
    EXPECT_TRUE(form.progressLabel->text().contains(u": 1 tabell, ")) << form.progressLabel->text().toStdString();
    EXPECT_TRUE(form.noteLabel->isVisibleTo(&form));
    EXPECT_EQ(form.noteLabel->text(), "Tabeller med $ i namnet läses inte: KASSA$LOGG, X$1.");
}

// The client's refusal at the attach: the error box has the client's text
// as it always has, and the band says what to check.
TEST(Band, ARefusedAttachKeepsTheClientsTextInTheBoxAndTheBandSaysWhatToCheck)
{
    guitest::FormFixture fixture;
    const QString missing = fixture.folder.file(QStringLiteral("saknas.fdb"));
    MainWindow &form = fixture.createOn(missing);
    const QString hint = QStringLiteral(
        "Databasfilen kunde inte öppnas: kontrollera sökvägen i DatabaseName under [COMMON] i tovek.ini.");
    ASSERT_EQ(fixture.startupBoxes.size(), 1u);
    EXPECT_TRUE(fixture.startupBoxes.front().text.startsWith(u"I/O error during \"open\" operation for file"))
        << fixture.startupBoxes.front().text.toStdString();
    EXPECT_FALSE(fixture.startupBoxes.front().text.contains(u"kontrollera"));
    EXPECT_EQ(form.noteLabel->text(), hint);
    EXPECT_TRUE(form.noteLabel->isVisibleTo(&form));

    // "Kör" tries again, and fails the same way.
    const auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, fixture.startupBoxes.front().text);
    EXPECT_EQ(form.noteLabel->text(), hint);
    EXPECT_EQ(form.progressLabel->outcome(), "Avbruten av ett fel");
}

}  // namespace
