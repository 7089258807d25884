#include "report/file_errors.h"
#include "report/log_output.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#if defined(_WIN32)
#include "tests/windows/console_buffer.h"

#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

// Standard output without --output, when it is redirected: a file or a pipe
// gets the bytes of every format as the encoders give them, none changed,
// decoded or re-encoded (only a Windows console is given text). Portable, so
// that it runs under Wine as well, where the C run-time could translate line
// ends or the console check could mistake a file for a console.
namespace {

struct OutputParts {
    const char *name;
    report::OutputFormat format;
    QList<QByteArray> parts;  // one write each, whole lines as the encoders give them
};

QList<OutputParts> outputParts()
{
    return {
        {"text in Windows-1252",
         report::OutputFormat::Text,
         {QByteArray(" PRISLISTA NAMN=Pris \x80 \x96 1 GILTIG=1/12/14 8:00 AM (\xC5r \xE4r \xF6ver)\r\n"),
          QByteArray("Byte utan tecken: \x81 \x8D \x8F \x90 \x9D\r\n"), QByteArray("Klar.\r\n")}},
        {"csv in UTF-8",
         report::OutputFormat::Csv,
         {QByteArray("table,key1,value1,key2,value2,key3,value3,column,text,stored\r\n"),
          QByteArray("KUND,NR,1,,,,,REGDATUM,\"6/5/14, 1:45 PM\",\xC3\x85sa \xE2\x82\xAC\r\n")}},
        {"jsonl in UTF-8",
         report::OutputFormat::Jsonl,
         {QByteArray("{\"type\":\"finding\",\"table\":\"KUND\",\"value1\":\"\xC3\x85sa \xC3\xB6\"}\n"),
          QByteArray("{\"type\":\"summary\",\"outcome\":\"done\"}\n")}},
    };
}

// Reads a descriptor to its end.
QByteArray readToEnd(int descriptor)
{
    QByteArray all;
    char buffer[4096];
    for (;;) {
#if defined(_WIN32)
        const int got = _read(descriptor, buffer, sizeof buffer);
#else
        const auto got = ::read(descriptor, buffer, sizeof buffer);
#endif
        if (got <= 0)
            return all;
        all.append(buffer, qsizetype(got));
    }
}

void closeDescriptor(int descriptor)
{
#if defined(_WIN32)
    _close(descriptor);
#else
    ::close(descriptor);
#endif
}

// Everything the output writes goes through one LogOutput on the stream, which
// is closed after it.
void writeAll(const OutputParts &row, std::FILE *stream)
{
    {
        report::LogOutput output(row.format, stream);
        for (const QByteArray &part : row.parts)
            output.write(part);
        output.commit();
    }
    std::fclose(stream);
}

TEST(LogOutputToAStream, AFileGetsTheBytesAsTheyCome)
{
    QTemporaryDir folder(fbtest::scratchFolder() + QStringLiteral("/log-output-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    for (const OutputParts &row : outputParts()) {
        const QString path = folder.filePath(QStringLiteral("stdout.txt"));
        std::FILE *stream = std::fopen(QFile::encodeName(path).constData(), "wb");
        ASSERT_NE(stream, nullptr) << row.name;
        writeAll(row, stream);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << row.name;
        EXPECT_EQ(written.readAll(), row.parts.join()) << row.name;
    }
}

TEST(LogOutputToAStream, APipeGetsTheBytesAsTheyCome)
{
    for (const OutputParts &row : outputParts()) {
        int ends[2];
#if defined(_WIN32)
        ASSERT_EQ(_pipe(ends, 65536, _O_BINARY), 0) << row.name;
        std::FILE *stream = _fdopen(ends[1], "wb");
#else
        ASSERT_EQ(::pipe(ends), 0) << row.name;
        std::FILE *stream = ::fdopen(ends[1], "wb");
#endif
        ASSERT_NE(stream, nullptr) << row.name;
        // The parts are far smaller than the pipe holds: all is written before it is read.
        writeAll(row, stream);
        EXPECT_EQ(readToEnd(ends[0]), row.parts.join()) << row.name;
        closeDescriptor(ends[0]);
    }
}

// A stopped run drops its file at the stop, before the run has ended: the
// file it made in its place goes, an old file stays as it was, and what the
// run still writes goes nowhere.
TEST(LogOutputToAFile, AnAbandonedRunLeavesNoFileAndTheOldOneAsItWas)
{
    QTemporaryDir folder(fbtest::scratchFolder() + QStringLiteral("/log-output-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString fresh = folder.filePath(QStringLiteral("ny logg.txt"));
    const QString existing = folder.filePath(QStringLiteral("gammal logg.txt"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("Klar.\r\n");
    }
    for (const QString &path : {fresh, existing}) {
        report::LogOutput output(path);
        output.write(QByteArray(" KUND NR=1\r\n"));
        output.abandon();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("gammal logg.txt")})
            << path.toStdString();
        output.write(QByteArray("Avbruten.\r\n"));
        output.commit();
        EXPECT_FALSE(QFile::exists(fresh));
    }
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("Klar.\r\n"));
}

#if defined(_WIN32)
// A console is given the text the bytes encode, the log's code page and UTF-8
// alike, which it would otherwise read in its own (OEM) code page. One line,
// so that what the console shows is read back from its top left.
TEST(LogOutputToAStream, AConsoleShowsTheTextOfEveryFormat)
{
    const struct {
        const char *name;
        report::OutputFormat format;
        QList<QByteArray> parts;
        QString shown;
    } rows[] = {
        {"text in Windows-1252",
         report::OutputFormat::Text,
         {"Tid \xE5\xE4\xF6 \xC5\xC4\xD6 ", "\x80 \x96 \xE9"},
         QStringLiteral("Tid åäö ÅÄÖ € – é")},
        {"csv in UTF-8",
         report::OutputFormat::Csv,
         {"KUND,\xC3\x85sa,", "\xE2\x82\xAC \xE2\x80\x93"},
         QStringLiteral("KUND,Åsa,€ –")},
        {"jsonl in UTF-8",
         report::OutputFormat::Jsonl,
         {"{\"text\":\"\xC3\xB6", "\"}"},
         QStringLiteral("{\"text\":\"ö\"}")},
    };
    for (const auto &row : rows) {
        const wintest::ConsoleScreenBuffer console;
        if (!console.failure().isEmpty())
            GTEST_SKIP() << console.failure().toStdString();
        {
            report::LogOutput output(row.format, console.stream());
            for (const QByteArray &part : row.parts)
                output.write(part);
        }
        EXPECT_EQ(console.shown(row.shown.size()), row.shown) << row.name;
    }
}
#else
// The run stops on the first write that does not get out, with the system's reason.
TEST(LogOutputToAStream, AFullDeviceIsAWriteErrorWithTheSystemsReason)
{
    std::FILE *stream = std::fopen("/dev/full", "wb");
    ASSERT_NE(stream, nullptr);
    try {
        report::LogOutput output(report::OutputFormat::Text, stream);
        output.write(QByteArray("Klar.\r\n"));
        ADD_FAILURE() << "no error";
    } catch (const report::StreamWriteError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Stream write error \"standard output\". No space left on device"));
    }
    std::fclose(stream);
}
#endif

}  // namespace
