/*
 * Helpers that let window tests run unattended: one shared QApplication, timers that deal with
 * modal dialogs, scratch files, and the log read back as lines. The application is created on
 * first request and deleted when the test program ends. The dialog helpers start a polling timer
 * and then run the caller's action; the timer fires inside the event loop that a modal dialog
 * runs, so the dialog is handled while the action is still blocked in it.
 */
#include "tests/window/gui_support.h"

#include "platform/os.h"
#include "report/finding_lines.h"
#include "report/log_formats.h"
#include "tests/support/test_database.h"
#include "window/findings_model.h"
#include "window/findings_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace guitest {
namespace {

class ApplicationEnvironment : public testing::Environment {
public:
    // Only the first call creates anything; with an application already there, make is ignored.
    // One created elsewhere leaves application_ null, so TearDown does not delete it.
    static void ensure(const ApplicationMaker &make)
    {
        if (QApplication::instance() != nullptr)
            return;
        // Qt picks its platform plugin while QApplication is constructed, so this has to come
        // first. A value already set in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = make ? make(argc_, argv_) : new QApplication(argc_, argv_);
    }

    void TearDown() override
    {
        delete application_;
        application_ = nullptr;
    }

private:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, hence statics
    // and not locals.
    static inline int argc_ = 1;
    static inline char name_[] = "gui_tests";
    static inline char *argv_[] = {name_, nullptr};
    static inline QApplication *application_ = nullptr;
};

// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

bool formVisible()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"mainWindow" && widget->isVisible())
            return true;
    return false;
}

}  // namespace

void ensureApplication(const ApplicationMaker &make)
{
    ApplicationEnvironment::ensure(make);
}

std::vector<SeenBox> closingBoxes(const std::function<void()> &action)
{
    std::vector<SeenBox> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        // Recorded before the box is closed, so that the visibility of the main window is the one
        // at the time the box was up.
        seen.push_back({box->objectName(), box->windowTitle(), box->text(), formVisible()});
        // A box without an OK button is rejected instead, as the action would otherwise stay
        // blocked in it.
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    poll.start();
    action();
    return seen;
}

bool answeringFileDialog(const std::function<void()> &action, const std::function<void(QWidget *dialog)> &answer)
{
    bool found = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (waited.elapsed() > 20000) {
                poll.stop();  // do not hang: give up on whatever is open
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
            return;
        }
        // Stopped before answering: if answer turns the event loop, another tick would answer the
        // same dialog again.
        poll.stop();
        found = true;
        answer(dialog);
    });
    poll.start();
    action();
    return found;
}

QImage paintedImage(QWidget *widget)
{
    // One fixed pixel format, so that images can be compared whatever format the grab had.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

ScratchFolder::ScratchFolder()
    : path_(QDir(fbtest::scratchFolder())
                .filePath(QStringLiteral("w-%1").arg(QUuid::createUuid().toString(QUuid::Id128))))
{
    QDir().mkpath(path_);
}

ScratchFolder::~ScratchFolder()
{
    QDir(path_).removeRecursively();
}

QString ScratchFolder::file(const QString &name) const
{
    return QDir(path_).filePath(name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList logLines(const window::FindingsModel &findings)
{
    QByteArray bytes;
    const auto encoder = report::makeLogEncoder(report::OutputFormat::Text);
    report::writeKeptRun(
        *encoder, findings.findingCount(), [&findings](qsizetype row) { return findings.finding(int(row)); },
        findings.runEnd(), [&bytes](QByteArrayView written) { bytes += written; });
    // "a\r\nb\r\n" splits into "a", "b" and an empty string, which is dropped next.
    QStringList lines = platform::fromAnsiCodePage(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();  // after the last line break
    return lines;
}

QStringList logLines(const window::FindingsView &view)
{
    return logLines(*view.findings());
}

namespace {

check::Finding findingFromBefore()
{
    check::Finding finding;
    finding.table = QStringLiteral("FRAN_FORRA");
    finding.keyNames = {QStringLiteral("ID"), QString(), QString()};
    finding.keyValues = {QStringLiteral("1"), QString(), QString()};
    finding.column = QStringLiteral("D");
    finding.text = QStringLiteral("2014-06-05 9:30:00");
    return finding;
}

}  // namespace

void showFindingFromBefore(window::FindingsView &view)
{
    view.appendFindings({findingFromBefore()});
    view.flushPending();
}

// Built from the same finding that showFindingFromBefore puts in the view, so the two agree.
QStringList linesFromBefore()
{
    QStringList lines;
    report::FindingLines().append(findingFromBefore(), lines);
    return lines;
}

}  // namespace guitest
