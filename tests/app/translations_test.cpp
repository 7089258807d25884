/*
 * Installs Qt's translations for a locale and reads back the texts that Qt's own dialogs then
 * show. One test uses the installed catalogue, one points to an empty folder so that the program's
 * own Swedish texts must serve, and one asks for a language that has neither. Translators stay
 * installed in the application from one test to the next, so a test that needs a clean start
 * removes them first.
 */
#include "app/translations.h"
#include "tests/app/app_test_support.h"
#include "tests/support/qt_printers.h"
#include "tests/window/form_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Takes out the & that marks a shortcut key, so "&Spara" reads "Spara", and sorts the texts,
// because the order of the buttons depends on the platform's style.
QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : box->buttons())
            texts << button->text().remove(u'&');
    texts.sort();
    return texts;
}

// Under Swedish regional settings Qt's own dialogs speak Swedish: the save
// dialog of "Spara logg" and the buttons of the message boxes.
TEST(Translations, TheSaveDialogSpeaksSwedishUnderSwedishSettings)
{
    apptest::ensureProgramApplication();
    ASSERT_TRUE(app::installQtTranslations(*qApp, QLocale(QLocale::Swedish, QLocale::Sweden)))
        << "Qt's Swedish translations are not installed (qt6-translations-l10n)";
    guitest::FormFixture fixture;
    window::MainWindow &form = fixture.create();
    form.show();

    QStringList buttons;
    QString lookIn;
    QString title;
    // exec() does not return while the dialog is open, so the texts are copied out in the callback
    // and the reject() there closes it. Rejecting also means that no file is chosen.
    const bool found = guitest::answeringFileDialog([&] { form.saveDialog.exec(&form); },
                                                    [&](QWidget *dialog) {
                                                        buttons = buttonTexts(dialog);
                                                        title = dialog->windowTitle();
                                                        // Finds the label by the object name it has inside
                                                        // Qt's own file dialog; a native dialog would have
                                                        // no such child.
                                                        for (QLabel *label : dialog->findChildren<QLabel *>())
                                                            if (label->objectName() == u"lookInLabel")
                                                                lookIn = label->text().remove(u'&');
                                                        static_cast<QDialog *>(dialog)->reject();
                                                    });
    ASSERT_TRUE(found);
    EXPECT_EQ(buttons, (QStringList{"Avbryt", "Spara"}));
    EXPECT_EQ(lookIn, "Leta i:");
    EXPECT_EQ(title, "Spara som");

    QMessageBox question(QMessageBox::Question, "x", "y", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(buttonTexts(&question), (QStringList{"Ja", "Nej"}));
}

// Every translator the application holds, taken away.
void removeTranslators()
{
    // findChildren returns a list of its own, so deleting the translators does not disturb the
    // loop. It finds those that have the application as an ancestor.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Without Qt's catalogue (qt6-translations-l10n not installed) the
// program's own Swedish texts are all there is, and they stand in; a
// language without either has none.
TEST(Translations, SwedishTextsStandInWhereQtsCatalogueIsMissing)
{
    apptest::ensureProgramApplication();
    removeTranslators();
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_TRUE(app::installQtTranslations(*qApp, QLocale(QLocale::Swedish, QLocale::Sweden), empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Avbryt");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Leta i:");
    QMessageBox question(QMessageBox::Question, "x", "y", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(buttonTexts(&question), (QStringList{"Ja", "Nej"}));
    // The Swedish texts would otherwise still answer the German lookup below.
    removeTranslators();
    EXPECT_FALSE(app::installQtTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany), empty.path()));
    // With no translator installed, translate() gives back the source text.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(Translations, NoneForALanguageQtDoesNotSpeak)
{
    apptest::ensureProgramApplication();
    EXPECT_FALSE(app::installQtTranslations(*qApp, QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
}

}  // namespace
