// The whole program's run through its window, on whatever Qt platform the
// environment names (offscreen in the benchmark): the application object,
// MainWindow made from a tovek.ini that names the database, shown, and "Kör"
// handled as a click would, with the window showing the lines and letting
// messages through as in the program.
//
//   window_run run DATABASE [PASSWORD]
//       prints "lines=N seconds=S hwm_kb=K" for the time of the click's handler
//   window_run save FOLDER LINES REPETITIONS
//       saves a log of LINES lines through the window's save function and
//       writes the same bytes plainly, alternating; one line per repetition:
//       "save=S plain=P plain_fsync=F bytes=B"

#include "app/application.h"
#include "bench/bench_formats.h"
#include "bench/measure.h"
#include "report/finding_lines.h"
#include "platform/format_settings.h"
#include "report/log_file.h"
#include "window/main_window.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// An error or message box would wait for a click that never comes: report
// what it says and end the process instead.
void failOnModalBoxes(QObject *parent)
{
    auto *timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            const auto *message = qobject_cast<QMessageBox *>(box);
            std::fprintf(stderr, "a box opened: %s\n",
                         message ? qPrintable(message->text()) : qPrintable(box->objectName()));
            std::_Exit(1);
        }
    });
    timer->start(200);
}

int runWindow(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_run run DATABASE [PASSWORD]\n");
        return 2;
    }
    app::Application application(argc, argv);
    platform::setCurrentFormatSettings(bench::benchFormats());
    failOnModalBoxes(&application);

    // tovek.ini beside where the window looks for it, naming the database.
    const QString folder = QDir::temp().filePath(QStringLiteral("dk-window-run-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    const QString ini = folder + QStringLiteral("/tovek.ini");
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly))
            bench::fail("cannot write " + ini.toStdString());
        QByteArray text = "[COMMON]\r\nDatabaseName=" + QByteArray(argv[2]) + "\r\n";
        if (argc > 3)
            text += "[PASSWORD]\r\nSYSDBA=" + QByteArray(argv[3]) + "\r\n";
        file.write(text);
    }
    session::SessionOptions options;
    options.settingsFile = folder + QStringLiteral("/tovek.ini");
    int lines = -1;
    double seconds = 0;
    {
        window::MainWindow form(options);
        QFile::remove(ini);
        QDir().rmdir(folder);
        if (form.terminateRequested() || !form.session().isConnected())
            bench::fail("the window did not connect");
        form.show();
        auto start = std::chrono::steady_clock::now();
        // The run ends when the window has shown its end: its last lines
        // included, as the user sees them.
        QObject::connect(&form, &window::MainWindow::runFinished, &form, [&] {
            seconds = bench::secondsSince(start);
            lines = int(form.findingsView->logLineCount());
            QCoreApplication::quit();
        });
        QTimer::singleShot(0, &form, [&] {
            start = std::chrono::steady_clock::now();
            form.runButton->click();
        });
        application.exec();
    }
    std::printf("lines=%d seconds=%.4f hwm_kb=%ld\n", lines, seconds, bench::peakResidentKb());
    return lines >= 0 ? 0 : 1;
}

// Lines as a long run writes them: now and then a table's header, otherwise
// findings with a key, AKTID and the value.
QStringList logLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 5000 == 0) {
            lines << report::headerLine(QStringLiteral("FAKTUROR_%1").arg(i / 5000),
                                       report::KeyFields{QStringLiteral("ID"), QStringLiteral("AKTID"), QString()});
            continue;
        }
        lines << report::findingLine(QString::number(i), QString::number(i / 7), QString(),
                                    i % 3 == 0 ? QStringLiteral("LEVERANSDATUM") : QStringLiteral("D1"),
                                    QStringLiteral("2014-06-%1 %2:30:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(1 + i % 9));
    }
    lines << QStringLiteral("Klar.");
    return lines;
}

void plainWrite(const QByteArray &path, const QByteArray &bytes, bool sync)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        bench::fail("cannot create " + path.toStdString());
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0)
            bench::fail("cannot write " + path.toStdString());
        done += n;
    }
    if (sync && ::fsync(fd) != 0)
        bench::fail("cannot sync " + path.toStdString());
    ::close(fd);
}

int runSave(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_run save FOLDER LINES REPETITIONS\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    const int repetitions = std::atoi(argv[4]);
    QDir().mkpath(folder);
    const QStringList lines = logLines(count);
    // The plain write gets its bytes ready-made: it stands for the disk's share alone.
    const QByteArray bytes = report::logFileBytes(lines);
    const QString saved = folder + QStringLiteral("/saved.txt");
    const QByteArray plain = QFile::encodeName(folder + QStringLiteral("/plain.txt"));
    for (int r = 0; r < repetitions; ++r) {
        auto start = std::chrono::steady_clock::now();
        report::saveLogFile(saved, lines);
        const double save = bench::secondsSince(start);
        start = std::chrono::steady_clock::now();
        plainWrite(plain, bytes, false);
        const double plainSeconds = bench::secondsSince(start);
        start = std::chrono::steady_clock::now();
        plainWrite(plain, bytes, true);
        const double plainSync = bench::secondsSince(start);
        if (QFileInfo(saved).size() != bytes.size())
            bench::fail("the saved file does not hold the log's bytes");
        std::printf("save=%.4f plain=%.4f plain_fsync=%.4f bytes=%lld\n", save, plainSeconds, plainSync,
                    static_cast<long long>(bytes.size()));
        std::fflush(stdout);
    }
    QFile::remove(saved);
    QFile::remove(QString::fromLocal8Bit(plain));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0)
        return runWindow(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "save") == 0)
        return runSave(argc, argv);
    std::fprintf(stderr, "usage: window_run run DATABASE [PASSWORD] | save FOLDER LINES REPETITIONS\n");
    return 2;
}
