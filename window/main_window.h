#pragma once

#include "check/run_outcome.h"
#include "check/run_progress.h"
#include "session/session.h"
#include "window/auto_size_label.h"
#include "window/log_view.h"
#include "window/push_button.h"
#include "window/save_file_dialog.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QShortcut;

namespace check {
class CheckRunner;
}

namespace window {

// The program's one window: the title line, the statement label, the band
// that tells how far a run has come, the log under its column heading, and
// the buttons "Kör" (which reads "Stoppa" during a run) and "Spara logg".
// The check runs on a worker thread, so the window stays responsive.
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
    LogView *logView;
    AutoSizeLabel *headingLabel;
    SaveFileDialog saveDialog;
    PushButton *saveButton;
    AutoSizeLabel *statementLabel;
    QProgressBar *progressBar;
    QLabel *progressLabel;

    // "Kör": starts the date check; "Stoppa" during a run: stops it.
    void runClicked();
    // "Spara logg": writes the log to a file the user chooses.
    void saveClicked();

    session::Session &session() { return session_; }
    // Set by start-up when the program is to end before its window shows.
    bool terminateRequested() const { return terminateRequested_; }
    bool runInProgress() const;

    static const QString ColumnHeading;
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
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeControls();
    void layOut();
    void fitIntoScreen();
    void startUp();
    void onAttaching();
    void onRunStarted(int tableCount);
    void onLinesAppended(const QStringList &lines);
    void onRunEnded(const check::RunOutcome &outcome);
    void attachEnded(const check::RunOutcome &outcome);
    void showProgress();
    void setRunning(bool running);

    session::Session session_;
    check::CheckRunner *runner_;
    check::RunProgress runProgress_;
    QShortcut *stopShortcut_;
    QTimer progressTimer_;
    bool terminateRequested_ = false;
    bool closeAfterRun_ = false;
    bool attachOnly_ = false;
    bool connecting_ = false;
    bool cursorSet_ = false;
    bool fitted_ = false;
};

}  // namespace window
