#include "window/main_window.h"

#include "check/check_runner.h"
#include "platform/error_box.h"
#include "platform/format_settings.h"
#include "report/log_file.h"
#include "window/error_report.h"
#include "window/window_fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QTimer>

namespace window {

const QString MainWindow::ColumnHeading = QStringLiteral(
    "TABELL               FÄLT1                FÄLT2                FÄLT3                FEL KOLUMN/VÄRDE");

MainWindow::MainWindow(const session::SessionOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      titleLabel(new AutoSizeLabel(this)),
      runButton(new PushButton(this)),
      logView(new LogView(this)),
      headingLabel(new AutoSizeLabel(this)),
      saveButton(new PushButton(this)),
      statementLabel(new AutoSizeLabel(this)),
      session_(options),
      runner_(new check::CheckRunner(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    placeControls();

    connect(runButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { runClicked(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { saveClicked(); }); });

    connect(runner_, &check::CheckRunner::runStarted, this, &MainWindow::onRunStarted);
    connect(runner_, &check::CheckRunner::tableOpened, statementLabel, &AutoSizeLabel::setText);
    connect(runner_, &check::CheckRunner::linesAppended, this, &MainWindow::onLinesAppended);
    connect(runner_, &check::CheckRunner::runEnded, this, &MainWindow::onRunEnded);

    // The window is not on screen yet, so a box of start-up has no parent.
    runHandler(nullptr, [this] { startUp(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::placeControls()
{
    setWindowTitle(QStringLiteral("Kontroll"));
    setFont(windowFont());
    // Client area; the frame stays sizeable, and the controls keep their
    // places when it is resized.
    resize(1016, 413);

    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->move(8, 8);
    titleLabel->setText(QStringLiteral("Kontroll av datum i alla tabeller"));

    statementLabel->setObjectName(QStringLiteral("statementLabel"));
    statementLabel->setFont(boldWindowFont());
    statementLabel->move(171, 8);

    logView->setObjectName(QStringLiteral("logView"));
    logView->setFont(fixedFont());
    logView->setGeometry(8, 74, 1000, 287);

    headingLabel->setObjectName(QStringLiteral("headingLabel"));
    headingLabel->setFont(fixedFont());
    headingLabel->move(10, 57);
    headingLabel->setText(ColumnHeading);
    // The first character of every log line stands under the first of the heading.
    logView->setTextIndent(qMax(0, headingLabel->x() - logView->x() - logView->frameWidth()));

    const struct {
        PushButton *button;
        const char *name;
        QString text;
        int left;
    } buttons[] = {
        {runButton, "runButton", QStringLiteral("Kör"), 824},
        {saveButton, "saveButton", QStringLiteral("Spara logg"), 933},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        b.button->setText(b.text);
        b.button->setGeometry(b.left, 380, 75, 25);
    }

    setTabOrder(runButton, logView);
    setTabOrder(logView, saveButton);
    runButton->setFocus(Qt::OtherFocusReason);
}

// Reads tovek.ini and opens the connection; with no database name it shows
// why and asks for the end of the program instead.
void MainWindow::startUp()
{
    if (!session_.readSettings()) {
        platform::showMessage(nullptr, session::kMissingSettingsMessage);
        terminateRequested_ = true;
        return;
    }
    session_.connect();
}

bool MainWindow::runInProgress() const
{
    return runner_->isRunning();
}

void MainWindow::runClicked()
{
    if (runner_->isRunning())
        return;
    runHadFocus_ = runButton->hasFocus();
    // A second run cannot start inside this one; the button says so.
    runButton->setEnabled(false);
    runner_->start(session_.connection(), platform::currentFormatSettings());
}

void MainWindow::onRunStarted(int)
{
    logView->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
}

void MainWindow::onLinesAppended(const QStringList &lines)
{
    try {
        logView->appendLines(lines);
    } catch (...) {
        // The log is full: the run ends, and its end shows this error.
        runner_->stop();
        showCurrentException(this);
    }
}

void MainWindow::onRunEnded(const check::RunOutcome &outcome)
{
    logView->flushPending();
    // The normal cursor after a run, whatever was set during it.
    if (cursorSet_) {
        while (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    runButton->setEnabled(true);
    if (runHadFocus_)
        runButton->setFocus(Qt::OtherFocusReason);
    runHadFocus_ = false;
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
        emit runFinished();
        return;
    }
    if (outcome.status == check::RunOutcome::Status::Failed)
        platform::showErrorBox(this, outcome.error);
    emit runFinished();
}

void MainWindow::saveClicked()
{
    if (!saveDialog.exec(this))
        return;
    logView->flushPending();
    report::saveLogFile(saveDialog.fileName, logView->lines());
}

void MainWindow::changeEvent(QEvent *event)
{
    // The application has read the regional settings again: the run in
    // progress takes them from its next table.
    if (event->type() == QEvent::LocaleChange)
        runner_->setFormats(platform::currentFormatSettings());
    QWidget::changeEvent(event);
}

// Closing during a run stops the run; the window closes once it has ended,
// which takes a second at most.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (runInProgress()) {
        runner_->stop();
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace window
