#include "platform/format_settings.h"
#include "platform/regional_formats.h"
#include "report/tried_formats_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/window/findings_support.h"
#include "tests/window/form_fixture.h"
#include "window/format_trial_box.h"
#include "window/summary_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using window::MainWindow;

QStringList logLines(const MainWindow &form)
{
    return guitest::logLines(*form.findingsView);
}

// The window on ORDERS and PRICELIST under Swedish formats whose hours have
// no leading zero: five findings with the user's own formats.
struct TrialFixture {
    fbtest::TestDatabase database;
    fbtest::ScopedFormats formats{fbtest::swedishFormats(false)};
    guitest::FormFixture fixture;
    MainWindow *form = nullptr;
    window::FormatTrialBox *trial = nullptr;
    // The name "Spara logg" proposed the last time, as its dialog got it.
    QString proposed;

    TrialFixture()
    {
        guitest::fillOrders(database);
        form = &fixture.createOn(fbtest::attachName(database.path()),
                                 "[PASSWORD]\r\nSYSDBA=" + fbtest::attachPassword().toUtf8() + "\r\n");
        trial = form->summaryView->formatTrial;
        form->saveDialog.chooser = [this](QWidget *, const window::SaveFileDialog &dialog) {
            proposed = dialog.proposal();
            return QString();  // cancelled: only the proposal is of interest
        };
    }

    bool runToEnd(QPushButton *button)
    {
        return guitest::runToEnd(*form, [button] { button->click(); });
    }
    QString proposal()
    {
        proposed = QStringLiteral("(not asked)");
        form->saveButton->click();
        return proposed;
    }
};

TEST(FormatTrial, OtherFormatsRunTheWholeCheckAndTheUsersComeBackWithOneClick)
{
    TrialFixture f;
    // The fields start with the user's formats, in the letters of the
    // system's settings: the settings' "h" of a 24-hour clock is "H" there.
    EXPECT_EQ(f.trial->dateFormatEdit->text(), "yyyy-MM-dd");
    EXPECT_EQ(f.trial->timeFormatEdit->text(), "H:mm:ss");

    // The suggestion: formats under which no value can be a finding, so
    // that nothing has to be read.
    f.trial->suggestionButton->click();
    EXPECT_EQ(f.trial->dateFormatEdit->text(), "yyyy-MM-dd");
    EXPECT_EQ(f.trial->timeFormatEdit->text(), "HH:mm:ss");
    ASSERT_TRUE(f.runToEnd(f.trial->tryButton));
    EXPECT_EQ(logLines(*f.form), (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    const QString band = f.form->progressLabel->text();
    EXPECT_TRUE(band.startsWith(u"Med andra format än dina: \"yyyy-MM-dd\" och \"HH:mm:ss\" · Klar"))
        << band.toStdString();
    EXPECT_EQ(f.form->progressLabel->outcome(), "Hittade inga felaktiga datum");
    // Why nothing was read, under the band where it has room.
    EXPECT_TRUE(f.form->noteLabel->text().contains(u"inga rader behövde läsas"))
        << f.form->noteLabel->text().toStdString();
    EXPECT_TRUE(f.proposal().endsWith(u"datumkontroll med yyyy-MM-dd och HH.mm.ss.txt")) << f.proposed.toStdString();
    ASSERT_TRUE(f.form->triedFormats().has_value());
    EXPECT_EQ(f.form->triedFormats()->longTime, "HH:mm:ss");
    // The system's settings stay the user's.
    EXPECT_EQ(platform::currentFormatSettings().longTimeFormat, "h:mm:ss");

    // Back to the user's: the fields with one click, the log with "Kör".
    f.trial->ownFormatsButton->click();
    EXPECT_EQ(f.trial->timeFormatEdit->text(), "H:mm:ss");
    ASSERT_TRUE(f.runToEnd(f.form->runButton));
    const QStringList own = logLines(*f.form);
    EXPECT_EQ(own.size(), 2 + 5 + 1) << own.join(u'\n').toStdString();  // two headers, five findings, "Klar."
    EXPECT_FALSE(f.form->progressLabel->text().contains(u"andra format"))
        << f.form->progressLabel->text().toStdString();
    EXPECT_FALSE(f.form->triedFormats().has_value());
    EXPECT_EQ(f.proposal(), "") << "no name of its own for the user's log";
}

// The log made with formats typed into the window is the log the same
// formats give as the user's own: its lines are what "Kör" writes.
TEST(FormatTrial, TheLogIsTheOneTheSameFormatsGiveAsTheUsersOwn)
{
    const struct {
        const char *name;
        QString shortDate;
        QString longTime;
    } rows[] = {
        {"day and month without zeros", "d/M/yyyy", "HH:mm:ss"},
        {"Windows' letters for the 12-hour clock", "yyyy-MM-dd", "h:mm:ss tt"},
        {"a two-digit year", "yy-MM-dd", "hh:mm:ss"},
    };
    for (const auto &row : rows) {
        TrialFixture f;
        f.trial->dateFormatEdit->setText(row.shortDate);
        f.trial->timeFormatEdit->setText(row.longTime);
        ASSERT_TRUE(f.runToEnd(f.trial->tryButton)) << row.name;
        const QStringList tried = logLines(*f.form);
        const QString diagnosis = f.form->summaryView->diagnosisLabel->text();

        fbtest::ScopedFormats same(
            platform::withRegionalFormats(platform::currentFormatSettings(), row.shortDate, row.longTime));
        ASSERT_TRUE(f.runToEnd(f.form->runButton)) << row.name;
        EXPECT_EQ(tried, logLines(*f.form)) << row.name;
        EXPECT_GT(tried.size(), 2) << row.name << ": findings under these formats";
        EXPECT_TRUE(
            diagnosis.endsWith(u"Formaten angavs i fönstret (Prova med andra format), inte i systemets "
                               u"inställningar."))
            << row.name << ": " << diagnosis.toStdString();
    }
}

TEST(FormatTrial, AFormatThatCannotBeOneIsToldBesideTheFieldsAndNothingRuns)
{
    TrialFixture f;
    ASSERT_TRUE(f.runToEnd(f.form->runButton));
    const QStringList before = logLines(*f.form);
    const struct {
        const char *name;
        QString shortDate;
        QString longTime;
        QString text;
    } rows[] = {
        {"no date in the date format", "HH:mm", "HH:mm:ss", "\"HH:mm\" är inget datumformat"},
        {"no hour in the time format", "yyyy-MM-dd", "mm:ss", "\"mm:ss\" är inget tidsformat"},
        {"an empty field", "", "HH:mm:ss", "datumformat"},
    };
    for (const auto &row : rows) {
        f.trial->dateFormatEdit->setText(row.shortDate);
        f.trial->timeFormatEdit->setText(row.longTime);
        f.trial->tryButton->click();
        EXPECT_FALSE(f.form->runInProgress()) << row.name;
        EXPECT_FALSE(f.trial->problemLabel->isHidden()) << row.name;
        EXPECT_TRUE(f.trial->problemLabel->text().contains(row.text))
            << row.name << ": " << f.trial->problemLabel->text().toStdString();
        EXPECT_EQ(logLines(*f.form), before) << row.name;
    }
    // Good formats again: the problem goes with the run.
    f.trial->suggestionButton->click();
    EXPECT_TRUE(f.trial->problemLabel->isHidden());
}

// The system announced other regional settings: the fields that showed the
// user's formats follow, and the band offers to run again with them.
TEST(FormatTrial, ChangedRegionalSettingsAreOfferedToRunAgain)
{
    TrialFixture f;
    ASSERT_TRUE(f.runToEnd(f.form->runButton));
    f.trial->dateFormatEdit->setText("d/M/yyyy");  // edited: stays
    EXPECT_TRUE(f.form->rerunButton->isHidden());

    fbtest::ScopedFormats changed(fbtest::swedishFormats(true));
    QEvent localeChange(QEvent::LocaleChange);
    QCoreApplication::sendEvent(f.form, &localeChange);
    // The outcome of the log shown stays in view.
    EXPECT_EQ(f.form->progressLabel->text(),
              "Regionsinställningarna har ändrats: kör igen för att se datumen med de nya formaten. · 5 felaktiga "
              "datum");
    EXPECT_FALSE(f.form->rerunButton->isHidden());
    EXPECT_EQ(f.trial->dateFormatEdit->text(), "d/M/yyyy");
    EXPECT_EQ(f.trial->timeFormatEdit->text(), "HH:mm:ss");

    ASSERT_TRUE(f.runToEnd(f.form->rerunButton));
    EXPECT_TRUE(f.form->rerunButton->isHidden());
    // With a leading zero on the hour no value here is a finding.
    EXPECT_EQ(logLines(*f.form), (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
}

TEST(FormatTrial, FileNamesForOtherFormatsHoldNothingAFileNameCannot)
{
    const struct {
        report::TriedFormats formats;
        QString name;
    } rows[] = {
        {{"yyyy-MM-dd", "HH:mm:ss"}, "datumkontroll med yyyy-MM-dd och HH.mm.ss.txt"},
        {{"d/M/yyyy", "h:mm:ss tt"}, "datumkontroll med d-M-yyyy och h.mm.ss tt.txt"},
        {{"dd\\MM*yy?", "\"h\"<m>|s"}, "datumkontroll med dd-MM-yy- och -h--m--s.txt"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(report::triedFormatsFileName(row.formats), row.name) << row.name.toStdString();
}

}  // namespace
