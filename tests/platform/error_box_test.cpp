/*
 * Checks how a message gets its closing period and what the two kinds of message box show. The
 * first needs no widgets. For the boxes, ApplicationEnvironment supplies the application object,
 * and watchModalBox answers the box from a timer, since the call that opens it does not return
 * until it is closed. What the timer saw comes back in a SeenBox, which the test compares with its
 * table.
 */
#include "platform/error.h"
#include "platform/error_box.h"

#include "tests/support/qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A period is added when the last character's code is above that of the period, 2E. The slash, 2F,
// gets one; the hyphen, 2D, the comma, the blank and the closing parenthesis do not, and neither
// does a period. An empty message stays empty.
TEST(ErrorBox, ClosingPeriodFollowsTheCodeOfTheLastCharacter)
{
    const struct {
        const char *name;
        QString message;
        QString expected;
    } rows[] = {
        {"letter", "Cannot connect", "Cannot connect."},
        {"digit", "Code 335544344", "Code 335544344."},
        {"non-ASCII letter", "Fel i fältet ö", "Fel i fältet ö."},
        {"slash, just above the period", "C:/data/", "C:/data/."},
        {"period", "Done.", "Done."},
        {"hyphen, just below the period", "a -", "a -"},
        {"comma", "a,", "a,"},
        {"blank", "Can't load library gds32.dll ", "Can't load library gds32.dll "},
        {"line break", "first line\n", "first line\n"},
        {"closing parenthesis", "failed (5)", "failed (5)"},
        {"single letter", "x", "x."},
        {"empty", "", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::withClosingPeriod(row.message), row.expected) << row.name;
}

// Widgets need an application object; made on first use, for the offscreen
// platform unless the environment names another one, and destroyed after the
// last test so that Qt releases what it holds (fonts) before leak checks run.
class ApplicationEnvironment : public testing::Environment {
public:
    // Must be called first in every test that uses widgets; further calls find the application
    // object and do nothing.
    static void ensureApplication()
    {
        if (QApplication::instance() != nullptr)
            return;
        // Has to be set before the application object is made, because Qt picks its platform
        // plugin in that constructor.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = new QApplication(argc_, argv_);
    }

    void TearDown() override
    {
        // Also right when no test asked for an application, as deleting a null pointer does
        // nothing.
        delete application_;
        application_ = nullptr;
    }

private:
    // QApplication keeps references to the argument count and vector, so both must outlive it; as
    // statics they do.
    static inline int argc_ = 1;
    static inline char name_[] = "platform_tests";
    static inline char *argv_[] = {name_, nullptr};
    static inline QApplication *application_ = nullptr;
};

// Registers the environment before main runs. GoogleTest owns it from then on and deletes it, so
// nothing here may do so. The variable exists only to make the call happen.
[[maybe_unused]] testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// A copy of the box's properties, as the box itself may be gone once the blocking call returns.
// While found is false the other fields hold only their defaults.
struct SeenBox {
    bool found = false;
    QString objectName;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

// Runs `show`, which must block in a modal message box; a timer inside that
// box's event loop records what the box shows and presses its OK button.
SeenBox watchModalBox(const std::function<void()> &show)
{
    SeenBox seen;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    // Captures the locals by reference, which holds because the timer is itself a local and is
    // destroyed before this function's caller goes on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null until a box is up, and also when the active modal widget is something other than a
        // message box; in both cases the next tick tries again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (waited.elapsed() > 10000) {
                // Give up without hanging the test: close whatever is open.
                poll.stop();
                for (QWidget *widget : QApplication::topLevelWidgets())
                    widget->close();
            }
            return;
        }
        // Stopped before the button is pressed, so that no later tick finds a box that is closing.
        poll.stop();
        seen.found = true;
        seen.objectName = box->objectName();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.textFormat = box->textFormat();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.modal = box->isModal();
        // A box without an OK button is still closed, so that show returns and the test can report
        // the wrong buttons.
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    poll.start();
    show();
    return seen;
}

TEST(ErrorBox, BoxesShowTitleTextAndOneOkButton)
{
    ApplicationEnvironment::ensureApplication();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("TovekExport Betalningar"));
    // Holds tags and an ampersand to show that they stay as written, and ends in a letter, so the
    // error box adds a period where the plain message does not.
    const QString markup = QStringLiteral("Table <b>KUND</b> & more");

    const struct {
        const char *name;
        std::function<void()> show;
        QString objectName;
        QString text;
        QMessageBox::Icon icon;
    } rows[] = {
        {"error box", [&] { platform::showErrorBox(nullptr, markup); }, platform::kErrorBoxObjectName, markup + u'.',
         QMessageBox::Critical},
        {"message", [&] { platform::showMessage(nullptr, markup); }, platform::kMessageBoxObjectName, markup,
         QMessageBox::NoIcon},
    };
    for (const auto &row : rows) {
        const SeenBox seen = watchModalBox(row.show);
        // Without a box the remaining checks would compare mere defaults.
        ASSERT_TRUE(seen.found) << row.name << ": no modal box appeared";
        EXPECT_EQ(seen.objectName, row.objectName) << row.name;
        EXPECT_EQ(seen.title, "TovekExport Betalningar") << row.name;
        EXPECT_EQ(seen.text, row.text) << row.name;
        EXPECT_EQ(seen.textFormat, Qt::PlainText) << row.name;
        EXPECT_EQ(seen.icon, row.icon) << row.name;
        EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << row.name;
        EXPECT_TRUE(seen.modal) << row.name;
    }
}

}  // namespace
