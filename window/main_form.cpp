#include "window/main_form.h"

#include "platform/error_box.h"
#include "platform/format_settings.h"
#include "platform/ini_file.h"
#include "window/error_report.h"
#include "window/log_file.h"
#include "window/window_fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace window {

const QString TForm1::ColumnHeading = QStringLiteral(
    "TABELL               FÄLT1                FÄLT2                FÄLT3                FEL KOLUMN/VÄRDE");

namespace {

const QString kMissingSettings =
    QStringLiteral("Se till att detta program ligger i samma mapp som tovek.ini (dvs där övriga Tovek-program ligger)");

}  // namespace

TForm1::TForm1(const StartupOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Label1(new AutoSizeLabel(this)),
      Button1(new PushButton(this)),
      ListBox1(new LogListBox(this)),
      Label2(new AutoSizeLabel(this)),
      Button2(new PushButton(this)),
      Label3(new AutoSizeLabel(this))
{
    setObjectName(QStringLiteral("Form1"));
    settingsFolder_ = options.settingsFolder;
    // The connection set as stored with the window.
    Database.LibraryName = options.clientLibraryName;
    Database.DefaultTransaction = &Transaction;
    if (!options.defaultPassword.isEmpty())
        Database.ConnectParams.setPassword(options.defaultPassword);
    Transaction.setDefaultDatabase(&Database);
    qryKoll.setDatabase(&Database);
    qryKoll.setTransaction(&Transaction);

    placeControls();

    check::CheckHooks hooks;
    hooks.ProcessMessages = [this] { letMessagesThrough(); };
    hooks.SetProgress = [this](const QString &statement) { Label3->setText(statement); };
    hooks.RunStarted = [this] { runStarted(); };
    hooks.RunEnded = [this] { runEnded(); };
    check_ = std::make_unique<check::DateCheck>(Database, Transaction, qryKoll, *ListBox1, std::move(hooks));

    connect(Button1, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button2Click(Button2); }); });

    // The window is not on screen yet, so a box of FormCreate has no parent.
    runHandler(nullptr, [this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::placeControls()
{
    setWindowTitle(QStringLiteral("Kontroll"));
    setFont(windowFont());
    // Client area; the frame stays sizeable, and the controls keep their
    // places when it is resized.
    resize(1016, 413);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    Label1->setText(QStringLiteral("Kontroll av datum i alla tabeller"));

    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(boldWindowFont());
    Label3->move(171, 8);

    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(fixedFont());
    ListBox1->setGeometry(8, 74, 1000, 287);

    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(fixedFont());
    Label2->move(10, 57);
    Label2->setText(ColumnHeading);
    // The first character of every log line stands under the first of the heading.
    ListBox1->setTextIndent(qMax(0, Label2->x() - ListBox1->x() - ListBox1->frameWidth()));

    const struct {
        PushButton *button;
        const char *name;
        QString text;
        int left;
    } buttons[] = {
        {Button1, "Button1", QStringLiteral("Kör"), 824},
        {Button2, "Button2", QStringLiteral("Spara logg"), 933},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        b.button->setText(b.text);
        b.button->setGeometry(b.left, 380, 75, 25);
    }

    setTabOrder(Button1, ListBox1);
    setTabOrder(ListBox1, Button2);
    Button1->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormCreate(QObject *)
{
    platform::setDecimalSeparator(u'.');
    {
        // Beside the executable, never in the current folder.
        const platform::IniFile ini(settingsFolder_ + QStringLiteral("tovek.ini"));
        Database.DBName = ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("DatabaseName"), QString());
        const QString password = Database.ConnectParams.Password();
        const QString userName = Database.ConnectParams.UserName();
        Database.ConnectParams.setPassword(ini.ReadString(QStringLiteral("PASSWORD"), userName, password));
    }
    if (Database.DBName.isEmpty()) {
        platform::showMessage(nullptr, kMissingSettings);
        terminateRequested_ = true;
        return;
    }
    Database.setConnected(true);
}

void TForm1::Button1Click(QObject *)
{
    auto closeIfAsked = qScopeGuard([this] {
        if (closeAfterRun_) {
            closeAfterRun_ = false;
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
    check_->RunCheck();
}

void TForm1::Button2Click(QObject *)
{
    if (!SaveDialog1.Execute(this))
        return;
    ListBox1->flushPending();
    saveLogFile(SaveDialog1.FileName, ListBox1->Lines());
}

// The check asks after every finding; a run with many findings would spend
// its time repainting the list for each line. Showing new lines also lays the
// whole list out again, at some 40 ns a line. So messages go through at most
// every 25 ms, on a long log less often (a millisecond per 4,000 lines keeps
// that work near a tenth of the run), and at least once a second, so the
// window stays lively and the lines current to the eye.
void TForm1::letMessagesThrough()
{
    constexpr qint64 kMinimumIntervalMs = 25;
    constexpr qint64 kMaximumIntervalMs = 1000;
    constexpr qint64 kLinesPerMs = 4000;
    const qint64 intervalMs = std::clamp(qint64(ListBox1->Count()) / kLinesPerMs, kMinimumIntervalMs, kMaximumIntervalMs);
    if (sinceMessages_.isValid() && sinceMessages_.elapsed() < intervalMs)
        return;
    sinceMessages_.start();
    ListBox1->flushPending();
    QCoreApplication::processEvents();
}

void TForm1::runStarted()
{
    sinceMessages_.invalidate();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A second run cannot start inside this one; the button says so.
    runHadFocus_ = Button1->hasFocus();
    Button1->setEnabled(false);
}

void TForm1::runEnded()
{
    ListBox1->flushPending();
    // The normal cursor after a run, whatever was set during it.
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
    Button1->setEnabled(true);
    if (runHadFocus_)
        Button1->setFocus(Qt::OtherFocusReason);
    runHadFocus_ = false;
}

// Closing during a run stops the run at its next message point; the window
// closes once the run has returned.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (runInProgress()) {
        check_->requestStop();
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace window
