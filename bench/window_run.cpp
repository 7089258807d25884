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
//   window_run table FINDINGS
//       the window's table of findings with FINDINGS findings as a long run
//       leaves them, shown at the window's designed size; prints
//       "findings=N bytes_per_finding=B sort=S filter=F scroll_ms=M
//       sort_cpu=S filter_cpu=F scroll_cpu_ms=M": the
//       resident memory the findings and the view added, per finding; the
//       slowest sort by a header (key, table, value); the slowest filter
//       keystroke of a word typed and taken back; the slowest of 200 scroll
//       steps, each painted before the next; each also in processor time

#include "app/application.h"
#include "bench/bench_formats.h"
#include "bench/measure.h"
#include "platform/format_settings.h"
#include "report/finding_lines.h"
#include "report/log_file.h"
#include "report/log_formats.h"
#include "tests/support/stored_value.h"
#include "window/findings_model.h"
#include "window/findings_proxy_model.h"
#include "window/findings_view.h"
#include "window/main_window.h"
#include "window/window_fonts.h"

#include <QHeaderView>
#include <QScrollBar>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <ctime>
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
    const QString folder =
        QDir::temp().filePath(QStringLiteral("dk-window-run-%1").arg(QCoreApplication::applicationPid()));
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
        // The window attaches on its runner's thread.
        while (form.runInProgress())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (form.terminateRequested() || !form.controller().attachSucceeded())
            bench::fail("the window did not connect");
        form.show();
        auto start = std::chrono::steady_clock::now();
        // The run ends when the window has shown its end: its last lines
        // included, as the user sees them.
        QObject::connect(&form, &window::MainWindow::runFinished, &form, [&] {
            seconds = bench::secondsSince(start);
            // The lines of the log that "Spara logg" writes.
            lines = 0;
            const window::FindingsModel &findings = *form.findingsView->findings();
            const auto encoder = report::makeLogEncoder(report::OutputFormat::Text);
            report::writeKeptRun(
                *encoder, findings.findingCount(), [&findings](qsizetype row) { return findings.finding(int(row)); },
                findings.runEnd(), [&lines](QByteArrayView bytes) { lines += int(bytes.count("\r\n")); });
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
                                        check::KeyNames{QStringLiteral("ID"), QStringLiteral("AKTID"), QString()});
            continue;
        }
        lines << report::findingLine(
            QString::number(i), QString::number(i / 7), QString(),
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
        // As "Spara logg" writes it.
        report::LogFileWriter writer(saved, report::LogFileWriter::WhenNoNewFile::WriteInPlace);
        writer.writeLines(lines);
        writer.commit();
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

// Resident memory of this process in kB (VmRSS), -1 when unknown.
long residentKb()
{
    return bench::statusKb("VmRSS");
}

double cpuSecondsSince(std::clock_t start)
{
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// Findings as a long run reports them: tables of 5000, a key, AKTID, a
// column of two and a value text of 18 characters.
QList<check::Finding> findingBatch(int first, int count)
{
    QList<check::Finding> batch;
    batch.reserve(count);
    for (int i = first; i < first + count; ++i) {
        check::Finding f;
        f.table = QStringLiteral("FAKTUROR_%1").arg(i / 5000);
        f.keyNames = {QStringLiteral("ID"), QStringLiteral("AKTID"), QString()};
        f.keyValues = {QString::number(i), QString::number(i / 7), QString()};
        f.column = i % 3 == 0 ? QStringLiteral("LEVERANSDATUM") : QStringLiteral("D1");
        const int day = 1 + i % 28;
        const int hour = 1 + i % 9;
        f.text = QStringLiteral("2014-06-%1 %2:30:00").arg(day, 2, 10, QLatin1Char('0')).arg(hour);
        f.stored = fbtest::storedValue(2014, 6, day, hour, 30);
        batch << f;
    }
    return batch;
}

int runTable(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_run table FINDINGS\n");
        return 2;
    }
    QApplication application(argc, argv);
    const int count = std::atoi(argv[2]);
    window::FindingsView view;
    view.setFont(window::fixedFont());
    view.verticalHeader()->setDefaultSectionSize(QFontMetrics(window::fixedFont()).height() + 3);
    view.resize(window::MainWindow::kDesignedSize - QSize(16, 120));
    view.show();
    QCoreApplication::processEvents();
    const long before = residentKb();
    // In the batches a run hands over, shown as the window shows them.
    constexpr int kBatch = 2000;
    for (int first = 0; first < count; first += kBatch) {
        const QList<check::Finding> batch = findingBatch(first, std::min(kBatch, count - first));
        view.appendFindings(batch);
        if (first % (50 * kBatch) == 0)
            view.flushPending();
    }
    check::RunOutcome done;
    done.findings = count;
    view.findings()->setRunEnd(done);
    view.flushPending();
    view.fitColumns();
    view.viewport()->repaint();
    const long after = residentKb();
    if (view.model()->rowCount() != count)
        bench::fail("the table does not show every finding");

    // The processor's time beside the clock's: on a machine that others
    // load, the clock counts their time too.
    double sort = 0, sortCpu = 0, filterCpu = 0, scrollCpu = 0;
    for (const int column : {int(window::FindingsModel::Key1Column), int(window::FindingsModel::TableColumn),
                             int(window::FindingsModel::FindingColumn)}) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        view.sortByColumn(column, Qt::AscendingOrder);
        view.viewport()->repaint();
        sort = std::max(sort, bench::secondsSince(start));
        sortCpu = std::max(sortCpu, cpuSecondsSince(cpu));
    }
    double filter = 0;
    const QString word = QStringLiteral("12345");
    QStringList typed;
    for (qsizetype i = 1; i <= word.size(); ++i)
        typed << word.left(i);
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        typed << word.left(i);
    for (const QString &text : typed) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        view.setFilterText(text);
        view.viewport()->repaint();
        filter = std::max(filter, bench::secondsSince(start));
        filterCpu = std::max(filterCpu, cpuSecondsSince(cpu));
    }
    double scroll = 0;
    QScrollBar *bar = view.verticalScrollBar();
    for (int step = 0; step < 200; ++step) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        // A jump anywhere, then a step of a row, as a wheel or a key gives.
        bar->setValue(step % 2 == 0 ? int(qint64(step) * 104729 % (qint64(bar->maximum()) + 1))
                                    : bar->value() + bar->singleStep());
        view.viewport()->repaint();
        scroll = std::max(scroll, bench::secondsSince(start));
        scrollCpu = std::max(scrollCpu, cpuSecondsSince(cpu));
    }
    std::printf(
        "findings=%d bytes_per_finding=%.1f sort=%.4f filter=%.4f scroll_ms=%.3f sort_cpu=%.4f "
        "filter_cpu=%.4f scroll_cpu_ms=%.3f\n",
        count, double(after - before) * 1024.0 / std::max(1, count), sort, filter, scroll * 1000.0, sortCpu, filterCpu,
        scrollCpu * 1000.0);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0)
        return runWindow(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "save") == 0)
        return runSave(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "table") == 0)
        return runTable(argc, argv);
    std::fprintf(stderr,
                 "usage: window_run run DATABASE [PASSWORD] | save FOLDER LINES REPETITIONS | table FINDINGS\n");
    return 2;
}
