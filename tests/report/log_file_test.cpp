#include "platform/os.h"
#include "report/file_errors.h"
#include "report/log_file.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LogFile : public testing::Test {
protected:
    LogFile() : folder_(QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128)))
    {
        QDir().mkpath(folder_);
    }
    ~LogFile() override { QDir(folder_).removeRecursively(); }

    QString file(const QString &name) const { return QDir(folder_).filePath(name); }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList entries() const { return QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QString folder_;
};

// The log's bytes are what the code page makes of each line, CR LF after
// each: for plain ASCII lines, which take a short way, of every length around
// the steps that way takes, and for lines with one other character at any
// place in them. A log of several megabytes, written out in pieces, reaches
// the file whole.
TEST_F(LogFile, BytesAreTheCodePagesForEveryLineLengthAndPlace)
{
    QStringList lines;
    for (int length = 0; length <= 40; ++length) {
        const QString ascii = QString(length, u'x');
        lines << ascii;
        for (int at = 0; at < length; ++at)
            for (const QString &other : {QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("\U0001F600")})
                lines << QString(ascii).replace(at, 1, other);
    }
    QByteArray expected;
    for (const QString &line : lines)
        expected += platform::toAnsiCodePage(line) + "\r\n";
    EXPECT_EQ(report::logFileBytes(lines), expected);

    QStringList many;
    for (int i = 0; i < 60000; ++i)
        many << (i % 7 == 0 ? QStringLiteral("Åkerström %1").arg(i) : QStringLiteral("%1 ").arg(i).repeated(12));
    QByteArray manyBytes;
    for (const QString &line : many)
        manyBytes += platform::toAnsiCodePage(line) + "\r\n";
    ASSERT_GT(manyBytes.size(), 3 << 20);
    const QString path = file(QStringLiteral("lang.txt"));
    report::saveLogFile(path, many);
    EXPECT_EQ(read(path), manyBytes);
}

TEST_F(LogFile, TargetsThatAreNoRegularFileAreRefusedWithoutOpeningThem)
{
    const QString pipe = file(QStringLiteral("rör"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    const struct {
        const char *name;
        QString path;
    } rows[] = {{"named pipe", pipe}, {"device", QStringLiteral("/dev/full")}};
    for (const auto &row : rows) {
        QElapsedTimer clock;
        clock.start();
        try {
            report::saveLogFile(row.path, {"Klar."});
            ADD_FAILURE() << row.name << ": saved";
        } catch (const report::FileCreateError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot create file \"%1\". Not a regular file").arg(row.path))
                << row.name;
        }
        // Opening a pipe without a reader would have waited for one.
        EXPECT_LT(clock.elapsed(), 1000) << row.name;
    }
    EXPECT_EQ(entries(), QStringList{"rör"});
}

TEST_F(LogFile, ErrorsNameTheFileAndTheSystemsReason)
{
    const QString missing = file(QStringLiteral("saknas/x.txt"));
    try {
        report::saveLogFile(missing, {"a"});
        ADD_FAILURE() << "saved";
    } catch (const report::FileCreateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(missing));
    }
    const report::StreamWriteError write(QStringLiteral("/x/logg.txt"), QStringLiteral("No space left on device"));
    EXPECT_EQ(write.message(), "Stream write error \"/x/logg.txt\". No space left on device");
    // Both are errors of the program's one kind, which the front ends show.
    const platform::Error &base = write;
    EXPECT_EQ(base.message(), write.message());
}

TEST_F(LogFile, AnUnfinishedWriterLeavesTheOldFileOrNoFile)
{
    const QString existing = file(QStringLiteral("logg.txt"));
    write(existing, "gammalt");
    const QString fresh = file(QStringLiteral("ny.txt"));
    {
        report::LogFileWriter old(existing);
        report::LogFileWriter created(fresh);
        old.writeLines({"halva"});
        created.writeLines({"halva"});
        // Neither commits: a run that failed or was stopped.
    }
    EXPECT_EQ(read(existing), "gammalt");
    EXPECT_EQ(entries(), QStringList{"logg.txt"});

    report::LogFileWriter writer(existing);
    writer.write("direkt\r\n");
    const QByteArray big(3 << 20, 'x');  // past the writer's buffer
    writer.write(big);
    writer.writeLines({"", "Klar."});
    EXPECT_EQ(read(existing), "gammalt") << "replaced before the commit";
    writer.commit();
    EXPECT_EQ(read(existing), "direkt\r\n" + big + "\r\nKlar.\r\n");
    EXPECT_EQ(entries(), QStringList{"logg.txt"});
}

}  // namespace
