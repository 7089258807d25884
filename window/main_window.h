#pragma once

#include "check/run_outcome.h"
#include "session/session.h"
#include "window/auto_size_label.h"
#include "window/log_view.h"
#include "window/push_button.h"
#include "window/save_file_dialog.h"

#include <QWidget>

namespace check {
class CheckRunner;
}

namespace window {

// The program's one window: the title line, the statement label, the log
// under its column heading, and the buttons "Kör" and "Spara logg". The check
// runs on a worker thread, so the window stays responsive during a run.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the settings file and opens the connection before returning; an
    // error there is shown in an error box and the window is made all the
    // same, without a connection.
    explicit MainWindow(const session::SessionOptions &options = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    AutoSizeLabel *titleLabel;
    PushButton *runButton;
    LogView *logView;
    AutoSizeLabel *headingLabel;
    SaveFileDialog saveDialog;
    PushButton *saveButton;
    AutoSizeLabel *statementLabel;

    // "Kör": starts the date check.
    void runClicked();
    // "Spara logg": writes the log to a file the user chooses.
    void saveClicked();

    session::Session &session() { return session_; }
    // Set by start-up when the program is to end before its window shows.
    bool terminateRequested() const { return terminateRequested_; }
    bool runInProgress() const;

    static const QString ColumnHeading;

signals:
    // A run has ended and the window shows how (after any error box).
    void runFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeControls();
    void startUp();
    void onRunStarted(int tableCount);
    void onLinesAppended(const QStringList &lines);
    void onRunEnded(const check::RunOutcome &outcome);

    session::Session session_;
    check::CheckRunner *runner_;
    bool terminateRequested_ = false;
    bool closeAfterRun_ = false;
    bool runHadFocus_ = false;
    bool cursorSet_ = false;
};

}  // namespace window
