#include "window/main_window.h"

#include "platform/error_box.h"
#include "check/format_problem.h"
#include "platform/format_settings.h"
#include "platform/regional_formats.h"
#include "platform/regional_settings.h"
#include "platform/session_end.h"
#include "report/diagnosis_text.h"
#include "report/format_problem_text.h"
#include "report/log_file.h"
#include "report/log_formats.h"
#include "report/progress_text.h"
#include "report/run_error_text.h"
#include "window/error_report.h"
#include "window/findings_model.h"
#include "window/format_trial_box.h"
#include "window/summary_model.h"
#include "window/summary_view.h"
#include "window/window_fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace window {

namespace {

const QString kRunText = QStringLiteral("Kör");
const QString kStopText = QStringLiteral("Stoppa");
// Between the window's edge and the controls, and the controls of a row.
constexpr int kMargin = 8;
// The statement label stands at x 171 beside the title line.
constexpr int kStatementLeft = 171;
constexpr int kProgressBarWidth = 200;
// The bar gives way to the band's outcome where the window is narrow.
constexpr int kLeastProgressBarWidth = 40;
constexpr QSize kButtonSize{75, 25};

// The band's bar: as wide as designed where there is room, narrower where
// the band's outcome needs the room.
class BandProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QSize sizeHint() const override { return {kProgressBarWidth, QProgressBar::sizeHint().height()}; }
};

}  // namespace

MainWindow::MainWindow(const session::SessionOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      titleLabel(new AutoSizeLabel(this)), runButton(new PushButton(this)), findingsTabs(new QTabWidget(this)),
      findingsView(new FindingsView(this)), summaryView(new SummaryView(this)), filterEdit(new QLineEdit(this)),
      saveButton(new PushButton(this)), statementLabel(new AutoSizeLabel(this)), progressBar(new BandProgressBar(this)),
      progressLabel(new BandLabel(this)), countLabel(new QLabel(this)), noteLabel(new QLabel(this)),
      rerunButton(new PushButton(this)), controller_(options),
      stopShortcut_(new QShortcut(QKeySequence(Qt::Key_Escape), this)),
      filterShortcut_(new QShortcut(QKeySequence::Find, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    placeControls();

    connect(runButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { runClicked(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { saveClicked(); }); });
    stopShortcut_->setEnabled(false);
    connect(stopShortcut_, &QShortcut::activated, this, [this] { controller_.stop(); });
    connect(filterShortcut_, &QShortcut::activated, this, &MainWindow::focusFilter);
    connect(filterEdit, &QLineEdit::textChanged, findingsView, &FindingsView::setFilterText);
    connect(rerunButton, &QPushButton::clicked, this, [this] { runHandler(this, [this] { runClicked(); }); });
    FormatTrialBox *trial = summaryView->formatTrial;
    connect(trial, &FormatTrialBox::tryRequested, this, [this](const QString &shortDate, const QString &longTime) {
        runHandler(this, [&] { runWithFormats(shortDate, longTime); });
    });
    connect(trial, &FormatTrialBox::regionalSettingsRequested, this, &MainWindow::openRegionalSettings);
    trial->regionalSettingsButton->setVisible(platform::hasRegionalSettingsPage());
    const platform::FormatSettings userFormats = platform::currentFormatSettings();
    trial->setUserFormats(userFormats.shortDateFormat, platform::shownTimeFormat(userFormats.longTimeFormat));
    connect(findingsView, &FindingsView::countsChanged, this, &MainWindow::showCounts);

    using session::RunController;
    connect(&controller_, &RunController::attaching, this, &MainWindow::onAttaching);
    connect(&controller_, &RunController::stopWaiting, this, &MainWindow::onStopWaiting);
    connect(&controller_, &RunController::attachEnded, this, &MainWindow::onAttachEnded);
    connect(&controller_, &RunController::runStarted, this, &MainWindow::onRunStarted);
    // The bar counts the tables read before the one begun.
    connect(&controller_, &RunController::tableStarted, this,
            [this](int number, int, const QString &) { progressBar->setValue(number - 1); });
    connect(&controller_, &RunController::tableOpened, statementLabel, &AutoSizeLabel::setText);
    connect(&controller_, &RunController::findingsFound, this, &MainWindow::onFindingsFound);
    connect(&controller_, &RunController::runEnded, this, &MainWindow::onRunEnded);
    progressTimer_.setInterval(FindingsView::kFlushIntervalMs);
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
    titleLabel->setText(QStringLiteral("Kontroll av datum i alla tabeller"));

    statementLabel->setObjectName(QStringLiteral("statementLabel"));
    statementLabel->setFont(boldWindowFont());
    // A long statement is cut at the window's edge; it never widens the window.
    statementLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setMinimumWidth(kLeastProgressBarWidth);
    progressBar->setMaximumWidth(kProgressBarWidth);
    progressBar->setSizePolicy(QSizePolicy::Preferred, progressBar->sizePolicy().verticalPolicy());
    progressBar->setAccessibleName(QStringLiteral("Förlopp"));
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setTextFormat(Qt::PlainText);
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setTextFormat(Qt::PlainText);
    noteLabel->setWordWrap(true);
    noteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noteLabel->hide();
    rerunButton->setObjectName(QStringLiteral("rerunButton"));
    rerunButton->setText(QStringLiteral("Kör igen"));
    rerunButton->hide();

    findingsView->setObjectName(QStringLiteral("findingsView"));
    findingsView->setFont(fixedFont());
    // Both tables' headers in the window's font: a platform's own font for
    // headers would stand out beside the table's texts.
    findingsView->horizontalHeader()->setFont(windowFont());
    summaryView->summaryTable->horizontalHeader()->setFont(windowFont());
    findingsView->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixedFont()).height() + 3);
    findingsView->setAccessibleName(QStringLiteral("Felaktiga datum"));
    summaryView->summaryTable->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 3);

    findingsTabs->setObjectName(QStringLiteral("findingsTabs"));
    findingsTabs->setDocumentMode(true);
    findingsTabs->addTab(findingsView, QStringLiteral("Felaktiga datum"));
    findingsTabs->addTab(summaryView, QStringLiteral("Sammanfattning"));
    findingsTabs->setAccessibleName(QStringLiteral("Felaktiga datum och sammanfattning"));

    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("Filtrera"));
    filterEdit->setAccessibleName(QStringLiteral("Filtrera"));
    filterEdit->setToolTip(
        QStringLiteral("Visar raderna vars tabell, nyckel, kolumn eller text innehåller texten (Ctrl+F)"));
    filterEdit->setClearButtonEnabled(true);

    runButton->setObjectName(QStringLiteral("runButton"));
    runButton->setText(kRunText);
    runButton->setFixedSize(kButtonSize);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setText(QStringLiteral("Spara logg"));
    saveButton->setFixedSize(kButtonSize);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(titleLabel);
    titleRow->addSpacing(qMax(kMargin, kStatementLeft - kMargin - titleLabel->sizeHint().width()));
    titleRow->addWidget(statementLabel, 1);

    auto *band = new QHBoxLayout;
    band->setSpacing(kMargin);
    band->addWidget(progressBar);
    band->addWidget(progressLabel, 1);
    band->addWidget(rerunButton);
    band->addWidget(countLabel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(kMargin);
    buttonRow->addWidget(filterEdit, 1);
    buttonRow->addStretch(1);
    buttonRow->addWidget(runButton);
    buttonRow->addSpacing(34 - kMargin);  // "Kör" and "Spara logg" stand 109 pixels apart
    buttonRow->addWidget(saveButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(6);
    layout->addLayout(titleRow);
    layout->addLayout(band);
    layout->addWidget(noteLabel);
    layout->addWidget(findingsTabs, 1);
    layout->addLayout(buttonRow);

    // "Kör", the list, "Spara logg": the cycle the window has always had,
    // so that Kör, Tab, Tab reaches "Spara logg" as users learnt it. The
    // controls that came later follow (the tabs, the summary where its tab
    // is shown with the formats to try, the filter, "Kör igen" where it is
    // shown), then "Kör" again.
    const FormatTrialBox *trial = summaryView->formatTrial;
    QWidget *const tabCycle[] = {runButton,
                                 findingsView,
                                 saveButton,
                                 findingsTabs,
                                 trial->dateFormatEdit,
                                 trial->timeFormatEdit,
                                 trial->tryButton,
                                 trial->suggestionButton,
                                 trial->ownFormatsButton,
                                 trial->regionalSettingsButton,
                                 summaryView->summaryTable,
                                 filterEdit,
                                 rerunButton,
                                 runButton};
    for (std::size_t i = 1; i < std::size(tabCycle); ++i)
        setTabOrder(tabCycle[i - 1], tabCycle[i]);
    runButton->setFocus(Qt::OtherFocusReason);
    showCounts();
}

void MainWindow::focusFilter()
{
    findingsTabs->setCurrentWidget(findingsView);
    filterEdit->setFocus(Qt::ShortcutFocusReason);
    filterEdit->selectAll();
}

// "12 av 60 000 visas": the rows the filter keeps of the findings so far.
void MainWindow::showCounts()
{
    const QLocale locale = QLocale::system();
    countLabel->setText(
        QStringLiteral("%1 av %2 visas")
            .arg(locale.toString(findingsView->shownCount()), locale.toString(findingsView->totalCount())));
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
        outer.moveLeft(
            qBound(available.left(), outer.left(), qMax(available.left(), available.right() - outer.width() + 1)));
        outer.moveTop(
            qBound(available.top(), outer.top(), qMax(available.top(), available.bottom() - outer.height() + 1)));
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
    if (!controller_.readSettings()) {
        platform::showMessage(nullptr, session::kMissingSettingsMessage);
        terminateRequested_ = true;
        return;
    }
    controller_.loadClient();
    setRunning(controller_.attach());
}

bool MainWindow::runInProgress() const
{
    return controller_.isRunning();
}

void MainWindow::runClicked()
{
    if (controller_.isRunning()) {
        controller_.stop();
        return;
    }
    // A connection that failed at start or was lost since is made again
    // first, with the settings read at start.
    if (controller_.start(platform::currentFormatSettings())) {
        startedFormats_.reset();
        setRunning(true);
    }
}

void MainWindow::runWithFormats(const QString &shortDate, const QString &longTime)
{
    if (controller_.isRunning())
        return;
    FormatTrialBox *trial = summaryView->formatTrial;
    QString problem = report::formatProblemText(check::shortDateFormatProblem(shortDate), false, shortDate);
    if (problem.isEmpty())
        problem = report::formatProblemText(check::longTimeFormatProblem(longTime), true, longTime);
    trial->showProblem(problem);
    if (!problem.isEmpty())
        return;
    const platform::FormatSettings formats =
        platform::withRegionalFormats(platform::currentFormatSettings(), shortDate, longTime);
    report::FormatOrigin origin = report::systemFormatOrigin();
    origin.bothInWindow = true;
    if (controller_.start(formats, origin)) {
        startedFormats_ = report::TriedFormats{shortDate, longTime};
        setRunning(true);
    }
}

void MainWindow::setRunning(bool running)
{
    runButton->setText(running ? kStopText : kRunText);
    summaryView->formatTrial->tryButton->setEnabled(!running);
    if (running) {
        rerunButton->hide();
        settingsChangedDuringRun_ = false;
    }
    stopShortcut_->setEnabled(running);
    connecting_ = false;
    stopWaiting_ = false;
    if (running) {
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

void MainWindow::onStopWaiting()
{
    stopWaiting_ = true;
    showProgress();
}

void MainWindow::onRunStarted(int tableCount)
{
    connecting_ = false;
    shownFormats_ = startedFormats_;
    findingsView->clear();
    summaryView->summary()->clear();
    summaryView->setDiagnosisText({});
    setNote({});
    progressBar->setRange(0, qMax(1, tableCount));
    progressBar->setValue(0);
    showProgress();
    // Busy, not frozen: the window takes input during the run.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    cursorSet_ = true;
}

void MainWindow::showProgress()
{
    setBandText(connecting_    ? report::connectingText()
                : stopWaiting_ ? report::stopWaitingText()
                               : report::runningText(controller_.progress().current(), QLocale::system()));
}

void MainWindow::setBandText(const QString &text, const QString &outcome)
{
    // The log being made, or shown, with other formats than the user's says
    // so first, where a long end of a run cannot push it out of sight; the
    // whole text is the tooltip.
    const std::optional<report::TriedFormats> &formats = controller_.isRunning() ? startedFormats_ : shownFormats_;
    const bool empty = text.isEmpty() && outcome.isEmpty();
    const QString head = formats && !empty ? report::triedFormatsText(*formats) + QStringLiteral(" · ") + text : text;
    progressLabel->setText(head, outcome);
    progressLabel->setToolTip(progressLabel->text());
}

void MainWindow::setNote(const QString &text)
{
    noteLabel->setText(text);
    noteLabel->setVisible(!text.isEmpty());
}

void MainWindow::onFindingsFound(const QList<check::Finding> &findings)
{
    try {
        findingsView->appendFindings(findings);
        summaryView->summary()->add(findings);
    } catch (...) {
        // The log is full: the run ends, and the error says why.
        controller_.stop();
        showCurrentException(this);
    }
}

void MainWindow::onRunEnded(const check::RunOutcome &outcome)
{
    setRunning(false);
    // The log that "Spara logg" writes ends as the run ended.
    findingsView->findings()->setRunEnd(outcome);
    findingsView->flushPending();
    findingsView->fitColumns();
    summaryView->fitColumns();
    summaryView->setDiagnosisText(
        report::diagnosisText(controller_.diagnosis(), controller_.formatOrigin(), controller_.settingsCopyRead()));
    if (cursorSet_) {
        // The normal cursor after a run, whatever was set during it.
        while (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    if (outcome.status == check::RunOutcome::Status::Done)
        progressBar->setValue(progressBar->maximum());
    // The log's closing lines stand in the band, not among the findings:
    // the first is the run's "Klar.", which the done text begins with.
    const report::BandText band = report::endOfRunBand(outcome, outcome.status, QLocale::system());
    setBandText(band.head, band.outcome);
    setNote(report::endOfRunNote(outcome, outcome.status, {}));
    if (std::exchange(settingsChangedDuringRun_, false))
        regionalSettingsChanged();
    showCounts();
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
        emit runFinished();
        return;
    }
    if (outcome.status == check::RunOutcome::Status::Failed)
        platform::showErrorBox(this, report::runErrorText(outcome));
    emit runFinished();
}

// The attach at start has ended: the window waits for "Kör", and an error
// is shown as the client tells it; a run attaches again.
void MainWindow::onAttachEnded(const check::RunOutcome &outcome)
{
    setRunning(false);
    progressLabel->clear();
    setNote(report::endOfRunNote(outcome, outcome.status, {}));
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    } else if (outcome.status == check::RunOutcome::Status::Failed) {
        platform::showErrorBox(this, report::runErrorText(outcome));
    }
    emit runFinished();
}

void MainWindow::saveClicked()
{
    saveDialog.proposedName = shownFormats_ ? report::triedFormatsFileName(*shownFormats_) : QString();
    if (!saveDialog.exec(this))
        return;
    findingsView->flushPending();
    const FindingsModel &findings = *findingsView->findings();
    const platform::SessionEndBlock saving(QStringLiteral("Datumkontroll sparar loggen"));
    report::LogFileWriter writer(saveDialog.fileName, report::LogFileWriter::WhenNoNewFile::WriteInPlace);
    // The log, or the CSV a spreadsheet opens, written as the command line
    // writes the same run.
    const std::unique_ptr<report::LogEncoder> encoder = report::makeLogEncoder(
        saveDialog.csvChosen() ? report::OutputFormat::SpreadsheetCsv : report::OutputFormat::Text);
    report::writeKeptRun(
        *encoder, findings.findingCount(), [&findings](qsizetype row) { return findings.finding(int(row)); },
        findings.runEnd(), [&writer](QByteArrayView bytes) { writer.write(bytes); });
    writer.commit();
    saveDialog.rememberFolder();
}

void MainWindow::changeEvent(QEvent *event)
{
    // The application has read the regional settings again: the run in
    // progress under them takes them from its next table.
    if (event->type() == QEvent::LocaleChange) {
        const platform::FormatSettings formats = platform::currentFormatSettings();
        if (!startedFormats_)
            controller_.setFormats(formats);
        summaryView->formatTrial->setUserFormats(formats.shortDateFormat,
                                                 platform::shownTimeFormat(formats.longTimeFormat));
        if (controller_.isRunning())
            settingsChangedDuringRun_ = true;
        else
            regionalSettingsChanged();
    }
    QWidget::changeEvent(event);
}

// The log shown was made with the settings of before: the band says so,
// and "Kör igen" beside it runs the check with the new ones.
void MainWindow::regionalSettingsChanged()
{
    // The outcome of the run shown stays, after the news.
    const QString outcome = progressLabel->outcome();
    progressLabel->setText(
        report::regionalSettingsChangedText() + (outcome.isEmpty() ? QString() : QStringLiteral(" · ")), outcome);
    rerunButton->show();
}

void MainWindow::openRegionalSettings()
{
    if (!platform::openRegionalSettings())
        summaryView->formatTrial->showProblem(QStringLiteral("Systemets regionsinställningar kunde inte öppnas."));
}

// Closing during a run stops the run; the window closes once it has ended,
// which takes a second at most (at once while it attaches; a call that the
// client cannot interrupt is left to the client, as the program ends).
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (runInProgress()) {
        controller_.stopBeforeExit();
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace window
