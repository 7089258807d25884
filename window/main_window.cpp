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
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>

#include <utility>

namespace window {

const QString MainWindow::ColumnHeading = QStringLiteral(
    "TABELL               FÄLT1                FÄLT2                FÄLT3                FEL KOLUMN/VÄRDE");

namespace {

// Places in the designed client area (kDesignedSize). The list and the
// progress text take what the window gives beyond it; the buttons keep their
// distance to the lower right corner.
constexpr int kMargin = 8;
constexpr int kListTop = 74;
constexpr int kListBottomGap = 52;      // 413 - 74 - 287
constexpr int kButtonBottomGap = 33;    // 413 - 380
constexpr int kRunButtonRightGap = 192;  // 1016 - 824
constexpr int kSaveButtonRightGap = 83;  // 1016 - 933
constexpr QSize kButtonSize{75, 25};
// The band between the title line and the column heading.
constexpr int kBandTop = 31;
constexpr int kBandHeight = 17;
constexpr int kProgressBarWidth = 200;

const QString kRunText = QStringLiteral("Kör");
const QString kStopText = QStringLiteral("Stoppa");

}  // namespace

MainWindow::MainWindow(const session::SessionOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      titleLabel(new AutoSizeLabel(this)),
      runButton(new PushButton(this)),
      logView(new LogView(this)),
      headingLabel(new AutoSizeLabel(this)),
      saveButton(new PushButton(this)),
      statementLabel(new AutoSizeLabel(this)),
      progressBar(new QProgressBar(this)),
      progressLabel(new QLabel(this)),
      session_(options),
      runner_(new check::CheckRunner(this)),
      runProgress_(*runner_),
      stopShortcut_(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    setObjectName(QStringLiteral("mainWindow"));
    placeControls();

    connect(runButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { runClicked(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { saveClicked(); }); });
    stopShortcut_->setEnabled(false);
    connect(stopShortcut_, &QShortcut::activated, runner_, &check::CheckRunner::stop);

    connect(runner_, &check::CheckRunner::attaching, this, &MainWindow::onAttaching);
    connect(runner_, &check::CheckRunner::runStarted, this, &MainWindow::onRunStarted);
    // The bar counts the tables read before the one begun.
    connect(runner_, &check::CheckRunner::tableStarted, this,
            [this](int number, int, const QString &) { progressBar->setValue(number - 1); });
    connect(runner_, &check::CheckRunner::tableOpened, statementLabel, &AutoSizeLabel::setText);
    connect(runner_, &check::CheckRunner::linesAppended, this, &MainWindow::onLinesAppended);
    connect(runner_, &check::CheckRunner::runEnded, this, &MainWindow::onRunEnded);
    progressTimer_.setInterval(LogView::kFlushIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &MainWindow::showProgress);

    // The window is not on screen yet, so a box of start-up has no parent.
    runHandler(nullptr, [this] { startUp(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::placeControls()
{
    setWindowTitle(QStringLiteral("Kontroll"));
    setFont(windowFont());
    setMinimumSize(kMinimumSize);
    resize(kDesignedSize);

    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->move(8, 8);
    titleLabel->setText(QStringLiteral("Kontroll av datum i alla tabeller"));

    statementLabel->setObjectName(QStringLiteral("statementLabel"));
    statementLabel->setFont(boldWindowFont());
    statementLabel->move(171, 8);

    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressLabel->setTextFormat(Qt::PlainText);

    logView->setObjectName(QStringLiteral("logView"));
    logView->setFont(fixedFont());

    headingLabel->setObjectName(QStringLiteral("headingLabel"));
    headingLabel->setFont(fixedFont());
    headingLabel->move(10, 57);
    headingLabel->setText(ColumnHeading);

    runButton->setObjectName(QStringLiteral("runButton"));
    runButton->setText(kRunText);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setText(QStringLiteral("Spara logg"));
    layOut();
    // The first character of every log line stands under the first of the heading.
    logView->setTextIndent(qMax(0, headingLabel->x() - logView->x() - logView->frameWidth()));

    setTabOrder(runButton, logView);
    setTabOrder(logView, saveButton);
    runButton->setFocus(Qt::OtherFocusReason);
}

void MainWindow::layOut()
{
    const int w = width();
    const int h = height();
    logView->setGeometry(kMargin, kListTop, w - 2 * kMargin, h - kListTop - kListBottomGap);
    runButton->setGeometry(QRect(QPoint(w - kRunButtonRightGap, h - kButtonBottomGap), kButtonSize));
    saveButton->setGeometry(QRect(QPoint(w - kSaveButtonRightGap, h - kButtonBottomGap), kButtonSize));
    progressBar->setGeometry(kMargin, kBandTop, kProgressBarWidth, kBandHeight);
    const int textLeft = kMargin + kProgressBarWidth + kMargin;
    progressLabel->setGeometry(textLeft, kBandTop, qMax(0, w - textLeft - kMargin), kBandHeight);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    layOut();
    QWidget::resizeEvent(event);
}

// A screen too small for the designed size (a laptop at 150 % or 200 %)
// gets the window as large as its free area allows, all of it on screen.
void MainWindow::fitIntoScreen()
{
    const QScreen *shownOn = screen();
    if (shownOn == nullptr)
        return;
    const QRect available = shownOn->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize room = available.size() - frame;
    const QSize fitted = kDesignedSize.boundedTo(room).expandedTo(minimumSize());
    if (fitted != size())
        resize(fitted);
    QRect outer = frameGeometry();
    if (!available.contains(outer)) {
        outer.moveLeft(qBound(available.left(), outer.left(), qMax(available.left(), available.right() - outer.width() + 1)));
        outer.moveTop(qBound(available.top(), outer.top(), qMax(available.top(), available.bottom() - outer.height() + 1)));
        move(outer.topLeft());
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        fitIntoScreen();
    }
}

// Reads tovek.ini and opens the connection on the runner's thread, so that
// the window answers (and "Stoppa" works) while a server is slow to reply;
// with no database name it shows why and asks for the end of the program
// instead.
void MainWindow::startUp()
{
    if (!session_.readSettings()) {
        platform::showMessage(nullptr, session::kMissingSettingsMessage);
        terminateRequested_ = true;
        return;
    }
    session_.loadClient();
    attachOnly_ = runner_->attach(session_.takeConnection(), &session::Session::attach);
    setRunning(attachOnly_);
}

bool MainWindow::runInProgress() const
{
    return runner_->isRunning();
}

void MainWindow::runClicked()
{
    if (runner_->isRunning()) {
        runner_->stop();
        return;
    }
    // The run owns the connection until it ends. One that failed at start
    // or was lost since is made again, on the run's thread, with the
    // settings read at start.
    attachOnly_ = false;
    setRunning(runner_->start(session_.takeConnection(), platform::currentFormatSettings(),
                              &session::Session::attach));
}

void MainWindow::setRunning(bool running)
{
    runButton->setText(running ? kStopText : kRunText);
    stopShortcut_->setEnabled(running);
    connecting_ = false;
    if (running) {
        runProgress_.restart();
        progressTimer_.start();
    } else {
        progressTimer_.stop();
    }
}

void MainWindow::onAttaching()
{
    connecting_ = true;
    showProgress();
}

void MainWindow::onRunStarted(int tableCount)
{
    connecting_ = false;
    logView->clear();
    progressBar->setRange(0, qMax(1, tableCount));
    progressBar->setValue(0);
    showProgress();
    // Busy, not frozen: the window takes input during the run.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    cursorSet_ = true;
}

void MainWindow::showProgress()
{
    progressLabel->setText(connecting_ ? report::connectingText()
                                       : report::runningText(runProgress_.current(), QLocale::system()));
}

void MainWindow::onLinesAppended(const QStringList &lines)
{
    try {
        logView->appendLines(lines);
    } catch (...) {
        // The log is full: the run ends, and the error says why.
        runner_->stop();
        showCurrentException(this);
    }
}

void MainWindow::onRunEnded(const check::RunOutcome &outcome)
{
    session_.giveBack(runner_->takeConnection());
    setRunning(false);
    if (std::exchange(attachOnly_, false)) {
        attachEnded(outcome);
        return;
    }
    logView->flushPending();
    if (cursorSet_) {
        // The normal cursor after a run, whatever was set during it.
        while (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    if (outcome.status == check::RunOutcome::Status::Done)
        progressBar->setValue(progressBar->maximum());
    progressLabel->setText(check::endOfRunText(outcome, outcome.status, QLocale::system()));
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

// The attach at start has ended: the window waits for "Kör", and an error
// is shown as the client tells it; a run attaches again.
void MainWindow::attachEnded(const check::RunOutcome &outcome)
{
    progressLabel->clear();
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    } else if (outcome.status == check::RunOutcome::Status::Failed) {
        platform::showErrorBox(this, outcome.error);
    }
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
// which takes a second at most (at once while it attaches).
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
