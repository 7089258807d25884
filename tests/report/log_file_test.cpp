#include "platform/os.h"
#include "report/file_errors.h"
#include "report/log_file.h"
#include "report/log_output.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    report::LogFileWriter writer(path);
    writer.writeLines(many);
    writer.commit();
    EXPECT_EQ(read(path), manyBytes);
}

// Pipes, devices, file modes and the system's texts as this system has
// them; the Windows build tests its own in tests/windows.
#if !defined(_WIN32)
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
            report::LogFileWriter writer(row.path);
            ADD_FAILURE() << row.name << ": opened";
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
        report::LogFileWriter writer(missing);
        ADD_FAILURE() << "opened";
    } catch (const report::FileCreateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(missing));
    }
    const report::StreamWriteError write(QStringLiteral("/x/logg.txt"), QStringLiteral("No space left on device"));
    EXPECT_EQ(write.message(), "Stream write error \"/x/logg.txt\". No space left on device");
    // Both are errors of the program's one kind, which the front ends show.
    const platform::Error &base = write;
    EXPECT_EQ(base.message(), write.message());
}

// A folder where this process can make no new file, while a file in it
// stays writable: write rights taken from the folder, and for root, which
// writes anywhere, the effective user "nobody" for as long as the object lives.
class FolderWithoutNewFiles {
public:
    explicit FolderWithoutNewFiles(const QString &folder) : folder_(QFile::encodeName(folder))
    {
        ::chmod(folder_.constData(), 0555);
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            switched_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        }
    }
    ~FolderWithoutNewFiles()
    {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
        ::chmod(folder_.constData(), 0755);
    }
    FolderWithoutNewFiles(const FolderWithoutNewFiles &) = delete;
    FolderWithoutNewFiles &operator=(const FolderWithoutNewFiles &) = delete;

private:
    QByteArray folder_;
    bool switched_ = false;
};

// The command line's output file replaces the old one whole or not at all:
// where no new file can be made beside it, it fails at once with a clear
// error and the old file stays as it was. "Spara logg" writes such a file
// in place, as a user saving by hand expects.
TEST_F(LogFile, WhereNoNewFileCanBeMadeTheOutputFailsAndSparaLoggWritesInPlace)
{
    // In the system's temp folder, which every user can reach.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0755);
    const QString existing = scratch.filePath(QStringLiteral("logg.txt"));
    write(existing, "gammalt");
    ::chmod(QFile::encodeName(existing).constData(), 0666);
    {
        FolderWithoutNewFiles closed(scratch.path());
        try {
            report::LogOutput output(existing);
            output.write("nytt");
            ADD_FAILURE() << "opened";
        } catch (const report::FileReplaceError &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Cannot replace file \"%1\": no new file can be made in its folder. "
                                     "Permission denied")
                          .arg(existing));
        }
        EXPECT_EQ(read(existing), "gammalt");
        // As "Spara logg" writes.
        report::LogFileWriter writer(existing, report::LogFileWriter::WhenNoNewFile::WriteInPlace);
        writer.writeLines({"Klar."});
        writer.commit();
    }
    EXPECT_EQ(read(existing), "Klar.\r\n");
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"logg.txt"});
}

#endif  // !_WIN32

// Nothing to write is written as nothing, also a view without data (the
// text's beginning, which has no bytes), before, between and after bytes.
TEST_F(LogFile, EmptyWritesAddNothing)
{
    const QString path = file(QStringLiteral("tom.txt"));
    report::LogFileWriter writer(path);
    writer.write(QByteArrayView());
    writer.write(QByteArray());
    writer.write("Klar.\r\n");
    writer.write(QByteArrayView());
    writer.commit();
    EXPECT_EQ(read(path), "Klar.\r\n");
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
