#include "app/command_line.h"

#include "app/progress_line.h"
#include "app/standard_streams.h"
#include "check/check_runner.h"
#include "check/format_problem.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/os.h"
#include "platform/regional_formats.h"
#include "platform/session_end.h"
#include "platform/termination_signals.h"
#include "report/format_origin.h"
#include "report/format_problem_text.h"
#include "report/log_formats.h"
#include "report/log_output.h"
#include "report/progress_text.h"
#include "report/refusal_hint.h"
#include "report/run_error_text.h"
#include "session/run_controller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#ifndef DK_VERSION
// Has to be a string literal, not a bare number, because QStringLiteral takes it below.
#define DK_VERSION "0"
#endif

namespace app {

namespace {

constexpr int kNothingFound = session::RunController::kNothingFound;
constexpr int kFailed = session::RunController::kFailed;

// A summary: the manual page (platform::manualReference) is the one full
// description of every option, and the end of the help names it.
const char kHelp[] =
    "Användning: datumkontroll [--check [ALTERNATIV]]\n"
    "\n"
    "Kontrollerar datum i alla tabeller i databasen som tovek.ini anger och listar\n"
    "varje datum vars text har en oväntad längd, med radens nyckel. Utan alternativ\n"
    "öppnas fönstret; med --check körs kontrollen utan fönster och loggen skrivs ut.\n"
    "\n"
    "Alternativ:\n"
    "  --check               kör kontrollen utan fönster\n"
    "  --settings FIL        inställningsfilen (annars tovek.ini bredvid programmet)\n"
    "  --database NAMN       databasen i stället för DatabaseName i inställningsfilen\n"
    "  --output FIL          loggen till FIL i stället för till standard ut\n"
    "  --format FORMAT       text (som \"Spara logg\"), csv, csv-excel eller jsonl\n"
    "  --date-format FORMAT  kör som om det korta datumformatet vore FORMAT, till\n"
    "                        exempel yyyy-MM-dd eller d/M/yyyy\n"
    "  --time-format FORMAT  kör som om det långa tidsformatet vore FORMAT, till\n"
    "                        exempel HH:mm:ss eller h:mm:ss tt\n"
    "  --attachments N       läs på upp till N anslutningar genom en server (1-32)\n"
    "  --quiet               ingen förloppsrad på standard fel\n"
    "  -h, --help            visar den här hjälpen\n"
    "  -v, --version         visar programmets version\n"
    "\n"
    "Lösenordet läses ur [PASSWORD] i inställningsfilen eller ur miljövariabeln\n"
    "ISC_PASSWORD, aldrig från kommandoraden.\n"
    "\n"
    "Slutstatus: 0 inga felaktiga datum, 1 felaktiga datum hittades, 2 kontrollen\n"
    "kunde inte köras eller slutade med ett fel, 130 stoppad av SIGINT (Ctrl+C),\n"
    "143 stoppad av SIGTERM.\n"
    "\n"
    "Alla alternativ och hela beskrivningen: %1\n";

// Every line on standard error is named after the program, so that a log
// of a scheduled run says whose it is.
QString programLine(const QString &text)
{
    return QStringLiteral("datumkontroll: ") + text + u'\n';
}

// An error as the window's box shows it, on one line: the client's
// description of a failure comes in several, which a log of a scheduled run
// would tear apart. Where the client refused the attach, a second line says
// which setting to check.
QString errorLines(const QString &message, const QString &hint = {})
{
    QStringList parts = platform::withClosingPeriod(message).split(u'\n', Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    const QString line = programLine(parts.join(QStringLiteral("; ")));
    return hint.isEmpty() ? line : line + programLine(hint);
}

// One line on standard error.
int fail(const QString &message)
{
    printTo(stderr, programLine(message));
    return kFailed;
}

struct Options {
    QString settingsFile;
    bool settingsGiven = false;
    QString databaseName;
    QString outputFile;
    report::OutputFormat format = report::OutputFormat::Text;
    bool quiet = false;
    // --date-format and --time-format as given, empty where not.
    QString dateFormat;
    QString timeFormat;
    // The formats the check runs with, and where they come from.
    platform::FormatSettings formats;
    report::FormatOrigin formatOrigin;
    // Where the database's name and password come from, for the hint after a refusal.
    report::SettingsOrigin settingsOrigin;
};

// Why the format given to --date-format (or, timeFormat, --time-format)
// cannot be one, as the line that tells it; empty where it can.
QString givenFormatError(bool timeFormat, const QString &format)
{
    const check::FormatProblem problem =
        timeFormat ? check::longTimeFormatProblem(format) : check::shortDateFormatProblem(format);
    if (problem == check::FormatProblem::None)
        return {};
    return (timeFormat ? QStringLiteral("--time-format: ") : QStringLiteral("--date-format: ")) +
           report::formatProblemText(problem, timeFormat, format);
}

// A settings file that is there but cannot be read is an error; a missing
// one only when it was named, or when no --database says what to read.
std::optional<QString> settingsFileProblem(const Options &options)
{
    QFile file(options.settingsFile);
    if (!file.exists()) {
        if (options.settingsGiven)
            return QStringLiteral("inställningsfilen \"%1\" finns inte").arg(options.settingsFile);
        if (options.databaseName.isEmpty())
            return session::kMissingSettingsMessage;
        return std::nullopt;
    }
    if (QFileInfo(options.settingsFile).isDir() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("inställningsfilen \"%1\" kan inte läsas: %2")
            .arg(options.settingsFile,
                 QFileInfo(options.settingsFile).isDir() ? QStringLiteral("Is a directory") : file.errorString());
    return std::nullopt;
}

// The run itself, once the settings are read and the output is open: the
// controller's attach and check, each on the runner's thread so that a
// signal stops either at once; this writes what it tells.
class CommandLineRun : public QObject {
public:
    CommandLineRun(session::RunController &controller, std::unique_ptr<report::LogOutput> output,
                   const Options &options)
        : controller_(controller), output_(std::move(output)), encoder_(report::makeLogEncoder(options.format)),
          formats_(options.formats), formatOrigin_(options.formatOrigin), settingsOrigin_(options.settingsOrigin)
    {
        if (!options.quiet && platform::standardErrorIsTerminal())
            progressLine_ = std::make_unique<ProgressLine>(controller_.progress(), this);
        using session::RunController;
        connect(&controller_, &RunController::checkStarting, this, [this] { write(encoder_->begin()); });
        connect(&controller_, &RunController::findingsFound, this,
                [this](const QList<check::Finding> &findings) { write(encoder_->findings(findings)); });
        connect(&controller_, &RunController::runEnded, this, &CommandLineRun::ended);
    }

    int exec()
    {
        platform::onTerminationSignal([this](int signal) {
            if (stopped_) {
                // Asked again: no waiting for anything, and no file left.
                output_.reset();
                platform::endProcessNow(128 + signal);
            }
            stopped_ = true;
            stop(signal);
        });
        // The process ends once this returns: the run is stopped and its
        // thread waited for, as far as a stop lets it end in time.
        platform::onSessionEnd([this] {
            if (!controller_.isRunning())
                return controller_.exitStatus();
            stopped_ = true;
            stop(SIGTERM);
            check::CheckRunner::endEveryRun(check::CheckRunner::kEndWaitMs);
            controller_.closeConnection();
            return 128 + SIGTERM;
        });
        const platform::SessionEndBlock writing(QStringLiteral("Datumkontroll skriver en logg"));
        controller_.start(formats_, formatOrigin_);
        return QCoreApplication::exec();
    }

private:
    // A stopped run is never committed: its file goes at once, so that none
    // is left should the process end before the run does.
    void stop(int signal)
    {
        const bool running = controller_.isRunning();
        controller_.stop(signal);
        if (running)
            output_->abandon();
    }

    void write(const QByteArray &bytes)
    {
        if (bytes.isEmpty() || !writeError_.isEmpty())
            return;
        try {
            output_->write(bytes);
        } catch (const platform::Error &error) {
            // Nothing more can be written: the run stops and fails with this.
            writeError_ = error.message();
            controller_.fail(writeError_);
        }
    }

    void ended(const check::RunOutcome &outcome)
    {
        const report::RunSummary &summary = controller_.summary();
        int status = controller_.exitStatus();
        if (!controller_.checkBegan()) {
            // As when the check could not begin: one line, nothing written.
            if (progressLine_)
                progressLine_->finish(report::endOfRunText(outcome, outcome.status, QLocale::system()));
            if (!summary.error.isEmpty())
                printTo(stderr, errorLines(summary.error, refusalHint(outcome)));
            QCoreApplication::exit(status);
            return;
        }
        // The log's closing lines follow the job's outcome, whatever the
        // run is shown as.
        write(encoder_->runEnded(outcome));
        if (writeError_.isEmpty()) {
            write(encoder_->end(summary));
            if (writeError_.isEmpty() && controller_.shownStatus() == check::RunOutcome::Status::Done) {
                try {
                    output_->commit();
                } catch (const platform::Error &commitError) {
                    writeError_ = commitError.message();
                }
            }
        }
        // The summary and the commit are writes too: one that fails ends the run as failed.
        QString error = summary.error;
        if (!writeError_.isEmpty()) {
            error = writeError_;
            status = session::RunController::kFailed;
        }
        const check::RunOutcome::Status shownAs =
            writeError_.isEmpty() ? controller_.shownStatus() : check::RunOutcome::Status::Failed;
        if (progressLine_)
            progressLine_->finish(report::endOfRunText(outcome, shownAs, QLocale::system()));
        if (!error.isEmpty())
            printTo(stderr, errorLines(error, writeError_.isEmpty() ? refusalHint(outcome) : QString()));
        QCoreApplication::exit(status);
    }

    // What to check where the job's error is the client's refusal of the attach.
    QString refusalHint(const check::RunOutcome &outcome) const
    {
        if (outcome.status != check::RunOutcome::Status::Failed)
            return {};
        return report::refusalHint(outcome.refusal, settingsOrigin_);
    }

    session::RunController &controller_;
    std::unique_ptr<report::LogOutput> output_;
    std::unique_ptr<report::LogEncoder> encoder_;
    std::unique_ptr<ProgressLine> progressLine_;
    const platform::FormatSettings formats_;
    const report::FormatOrigin formatOrigin_;
    const report::SettingsOrigin settingsOrigin_;
    bool stopped_ = false;
    QString writeError_;
};

}  // namespace

int runCommandLine(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("datumkontroll"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DK_VERSION));

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    const QCommandLineOption check(QStringLiteral("check"), {});
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("FIL"));
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("NAMN"));
    const QCommandLineOption output(QStringLiteral("output"), {}, QStringLiteral("FIL"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("FORMAT"), QStringLiteral("text"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), {});
    const QCommandLineOption dateFormat(QStringLiteral("date-format"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption timeFormat(QStringLiteral("time-format"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption attachments(QStringLiteral("attachments"), {}, QStringLiteral("N"));
    parser.addOptions(
        {help, version, check, settings, database, output, format, quiet, dateFormat, timeFormat, attachments});
    if (!parser.parse(QCoreApplication::arguments())) {
        // A format option last with nothing after it: told as an empty format is.
        const QString last = QCoreApplication::arguments().constLast();
        if (parser.unknownOptionNames().isEmpty() && (last == u"--date-format" || last == u"--time-format"))
            return fail(givenFormatError(last == u"--time-format", {}));
        return fail(parser.errorText() + QStringLiteral(" (--help visar alternativen)"));
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("okänt argument \"%1\" (--help visar alternativen)")
                        .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help)) {
        return platform::writeDocumentText(stdout, QString::fromUtf8(kHelp).arg(platform::manualReference()))
                   ? kNothingFound
                   : fail(standardOutputError());
    }
    if (parser.isSet(version)) {
        return printTo(stdout, QStringLiteral("datumkontroll %1\n").arg(QCoreApplication::applicationVersion()))
                   ? kNothingFound
                   : fail(standardOutputError());
    }
    if (!parser.isSet(check))
        return fail(QStringLiteral("ange --check för att köra kontrollen utan fönster (--help visar alternativen)"));

    Options options;
    options.settingsGiven = parser.isSet(settings);
    options.settingsFile =
        options.settingsGiven ? QFileInfo(parser.value(settings)).absoluteFilePath() : session::defaultSettingsFile();
    options.databaseName = parser.value(database);
    options.outputFile = parser.value(output);
    options.quiet = parser.isSet(quiet);
    const std::optional<report::OutputFormat> chosenFormat = report::outputFormatNamed(parser.value(format));
    if (!chosenFormat)
        return fail(
            QStringLiteral("okänt format \"%1\": välj text, csv, csv-excel eller jsonl").arg(parser.value(format)));
    options.format = *chosenFormat;
    if (parser.isSet(database) && options.databaseName.isEmpty())
        return fail(QStringLiteral("--database behöver ett databasnamn"));
    if (parser.isSet(output) && options.outputFile.isEmpty())
        return fail(QStringLiteral("--output behöver ett filnamn"));
    options.dateFormat = parser.value(dateFormat);
    options.timeFormat = parser.value(timeFormat);
    const QString dateError = parser.isSet(dateFormat) ? givenFormatError(false, options.dateFormat) : QString();
    const QString timeError = parser.isSet(timeFormat) ? givenFormatError(true, options.timeFormat) : QString();
    if (!dateError.isEmpty() || !timeError.isEmpty())
        return fail(dateError.isEmpty() ? timeError : dateError);

    int attachmentCount = 0;
    if (parser.isSet(attachments)) {
        bool ok = false;
        attachmentCount = parser.value(attachments).toInt(&ok);
        if (!ok || attachmentCount < 1 || attachmentCount > session::kMostAttachments)
            return fail(QStringLiteral("--attachments behöver ett tal från 1 till %1").arg(session::kMostAttachments));
    }

    if (const std::optional<QString> problem = settingsFileProblem(options))
        return fail(*problem);

    session::SessionOptions sessionOptions;
    sessionOptions.settingsFile = options.settingsFile;
    sessionOptions.databaseName = options.databaseName;
    sessionOptions.attachments = attachmentCount;
    // Firebird's own tools take the password from here; so does this one.
    sessionOptions.defaultPassword = qEnvironmentVariable("ISC_PASSWORD");
    session::RunController controller(sessionOptions);
    if (!controller.readSettings())
        return fail(session::kMissingSettingsMessage);
    // The user's settings as reading the settings file left them (its fixed
    // decimal separator), with the formats given in place of theirs.
    options.formats =
        platform::withRegionalFormats(platform::currentFormatSettings(), options.dateFormat, options.timeFormat);
    options.formatOrigin = report::systemFormatOrigin();
    options.formatOrigin.dateOnCommandLine = !options.dateFormat.isEmpty();
    options.formatOrigin.timeOnCommandLine = !options.timeFormat.isEmpty();
    if (options.settingsGiven)
        options.settingsOrigin.settingsFile = parser.value(settings);
    options.settingsOrigin.databaseOption = !options.databaseName.isEmpty();
    options.settingsOrigin.passwordFromEnvironment = true;

    try {
        // The output first: a folder that is not there is told before any database work.
        std::unique_ptr<report::LogOutput> out = options.outputFile.isEmpty()
                                                     ? std::make_unique<report::LogOutput>(options.format)
                                                     : std::make_unique<report::LogOutput>(options.outputFile);
        CommandLineRun run(controller, std::move(out), options);
        return run.exec();
    } catch (...) {
        printTo(stderr, errorLines(platform::currentExceptionText()));
        return kFailed;
    }
}

}  // namespace app
