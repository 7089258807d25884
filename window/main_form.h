#pragma once

#include "check/date_check.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "window/auto_size_label.h"
#include "window/log_list_box.h"
#include "window/push_button.h"
#include "window/save_file_dialog.h"
#include "window/startup_options.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

namespace window {

// The program's one window: the title line, the progress label, the log
// under its column heading, and the buttons "Kör" and "Spara logg".
// Components keep the names they have on the window.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate before returning; an error there is shown in an error
    // box and the window is made all the same, without a connection.
    explicit TForm1(const StartupOptions &options = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    db::Connection Database{QStringLiteral("Form1.Database")};
    db::DbTransaction Transaction{QStringLiteral("Form1.Transaction")};
    AutoSizeLabel *Label1;
    PushButton *Button1;
    db::Dataset qryKoll{QStringLiteral("Form1.qryKoll")};
    LogListBox *ListBox1;
    AutoSizeLabel *Label2;
    SaveFileDialog SaveDialog1;
    PushButton *Button2;
    AutoSizeLabel *Label3;

    // Reads tovek.ini and opens the connection; with no database name it
    // shows why and asks for the end of the program instead.
    void FormCreate(QObject *Sender);
    // "Kör": runs the date check.
    void Button1Click(QObject *Sender);
    // "Spara logg": writes the log to a file the user chooses.
    void Button2Click(QObject *Sender);

    // Set by FormCreate when the program is to end before its window shows.
    bool terminateRequested() const { return terminateRequested_; }
    bool runInProgress() const { return check_ && check_->running(); }

    static const QString ColumnHeading;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void placeControls();
    void letMessagesThrough();
    void runStarted();
    void runEnded();

    QString settingsFolder_;
    std::unique_ptr<check::DateCheck> check_;
    bool terminateRequested_ = false;
    bool closeAfterRun_ = false;
    bool runHadFocus_ = false;
    QElapsedTimer sinceMessages_;
};

}  // namespace window
