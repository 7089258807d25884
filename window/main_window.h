#pragma once

#include "check/run_outcome.h"
#include "report/tried_formats_text.h"
#include "session/run_controller.h"
#include "window/auto_size_label.h"
#include "window/band_label.h"
#include "window/findings_view.h"
#include "window/push_button.h"
#include "window/save_file_dialog.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QShortcut;
class QTabWidget;

namespace window {

class SummaryView;

// The program's one window: the title line, the statement label, the band
// that tells how far a run has come and how many findings are shown, the
// findings as a table (and a summary of them per table and column), the
// filter, and the buttons "Kör" (which reads "Stoppa" during a run) and
// "Spara logg". Laid out by Qt's layouts, so it follows its size, the scale
// factor and the font. The check runs on a worker thread, so the window
// stays responsive.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the settings file and begins to attach on the runner's thread
    // ("Ansluter till databasen …", "Stoppa" ends it); an error there is
    // shown in an error box and the window stays without a connection (a
    // run attaches again).
    explicit MainWindow(const session::SessionOptions &options = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    AutoSizeLabel *titleLabel;
    PushButton *runButton;
    QTabWidget *findingsTabs;
    FindingsView *findingsView;
    SummaryView *summaryView;
    QLineEdit *filterEdit;
    SaveFileDialog saveDialog;
    PushButton *saveButton;
    AutoSizeLabel *statementLabel;
    QProgressBar *progressBar;
    // How far the run has come, and after it how it ended: the outcome
    // stays whole at every width the window allows.
    BandLabel *progressLabel;
    QLabel *countLabel;
    // Under the band after a run, where there is room for whole sentences:
    // why no row was read, the tables left out by rule, what to check after
    // the client refused the attach. Hidden when empty.
    QLabel *noteLabel;
    // Beside the band after the system announced other regional settings.
    PushButton *rerunButton;

    // "Kör": starts the date check; "Stoppa" during a run: stops it.
    void runClicked();
    // "Spara logg": writes the log, or the findings as CSV, to a file the user chooses.
    void saveClicked();
    // "Kör med dessa format": the whole check as if the user's short date and
    // long time formats were these; the system's settings stay as they are.
    // A format that cannot be one is told beside the fields instead.
    void runWithFormats(const QString &shortDate, const QString &longTime);
    // The formats the log shown was made with, where they are not the user's.
    const std::optional<report::TriedFormats> &triedFormats() const { return shownFormats_; }
    // The runs the window shows; the program closes its attachment where
    // the window system goes away under it.
    session::RunController &controller() { return controller_; }
    // Set by start-up when the program is to end before its window shows.
    bool terminateRequested() const { return terminateRequested_; }
    bool runInProgress() const;

    // The client area as the window is laid out, and the least it shrinks to.
    static constexpr QSize kDesignedSize{1016, 413};
    static constexpr QSize kMinimumSize{560, 240};

signals:
    // A run, or the attach at start, has ended and the window shows how
    // (after any error box).
    void runFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeControls();
    void fitIntoScreen();
    void startUp();
    void onAttaching();
    void onStopWaiting();
    void onRunStarted(int tableCount);
    void onFindingsFound(const QList<check::Finding> &findings);
    void showCounts();
    void focusFilter();
    void onRunEnded(const check::RunOutcome &outcome);
    void onAttachEnded(const check::RunOutcome &outcome);
    void showProgress();
    void setRunning(bool running);
    // The band's text, and what it says of formats that are not the user's;
    // the outcome stays whole.
    void setBandText(const QString &text, const QString &outcome = {});
    void setNote(const QString &text);
    void regionalSettingsChanged();
    void openRegionalSettings();

    session::RunController controller_;
    QShortcut *stopShortcut_;
    QShortcut *filterShortcut_;
    QTimer progressTimer_;
    bool terminateRequested_ = false;
    bool closeAfterRun_ = false;
    // The formats of the log shown, or of the run making it, when they are
    // not the user's; those of the run still going where it started with others.
    std::optional<report::TriedFormats> shownFormats_;
    std::optional<report::TriedFormats> startedFormats_;
    // The system announced other regional settings during the run.
    bool settingsChangedDuringRun_ = false;
    bool connecting_ = false;
    // A stop waits on a client call that the client cannot interrupt.
    bool stopWaiting_ = false;
    bool cursorSet_ = false;
    bool fitted_ = false;
};

}  // namespace window
