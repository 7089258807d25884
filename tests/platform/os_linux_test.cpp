#include "platform/os.h"

#include "tests/support/qt_printers.h"
#include "test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>

namespace {

TEST(Os, DefaultClientLibraryLoadsAndHasTheClientCalls)
{
    const QByteArray name = QFile::encodeName(platform::defaultClientLibraryName());
    void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "isc_attach_database"), nullptr);
    EXPECT_NE(dlsym(handle, "isc_dsql_fetch"), nullptr);
    // Kept loaded: the client library starts threads that must not lose their code.
}

// The folder of the running test program, not the current directory.
TEST(Os, ExecutableFolderIsTheProgramsFolder)
{
    QTemporaryDir elsewhere(platform_test::scratchFolder() + QStringLiteral("/cwd-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    const QString folder = platform::executableFolder();
    QDir::setCurrent(previous);

    ASSERT_TRUE(folder.endsWith(u'/')) << folder.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    const QFileInfo self(folder + QStringLiteral("platform_tests"));
    EXPECT_TRUE(self.isFile() && self.isExecutable()) << self.filePath().toStdString();
}

TEST(Os, SystemErrorTextIsTheSystemsWording)
{
    const struct {
        int code;
        const char *expected;
    } rows[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ECONNREFUSED, "Connection refused"},
        {123456, "Unknown error 123456"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::systemErrorText(row.code), QString::fromLatin1(row.expected)) << "code " << row.code;
}

TEST(Os, SystemErrorTextHasNoTrailingBlanksOrPeriods)
{
    for (int code = -5; code < 200; ++code) {
        const QString text = platform::systemErrorText(code);
        ASSERT_FALSE(text.isEmpty()) << "code " << code;
        const QChar last = text.back();
        EXPECT_FALSE(last.isSpace() || last == u'.') << "code " << code << ": " << text.toStdString();
    }
}

TEST(Os, ClientEncodingIsUtf8FileNames)
{
    const struct {
        const char *name;
        QString text;
        QByteArray bytes;
    } rows[] = {
        {"ascii", QStringLiteral("server:/data/tovek.fdb"), "server:/data/tovek.fdb"},
        {"swedish", QStringLiteral("/data/Åre ö.fdb"), "/data/\xC3\x85re \xC3\xB6.fdb"},
        {"outside the BMP", QStringLiteral("a\U0001F600"), "a\xF0\x9F\x98\x80"},
        {"empty", QString(), QByteArray()},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(platform::toClientEncoding(row.text), row.bytes) << row.name;
        EXPECT_EQ(platform::fromClientEncoding(row.bytes), row.text) << row.name;
    }
}

TEST(Os, AnsiCodePageIsWindows1252)
{
    EXPECT_EQ(platform::toAnsiCodePage(QStringLiteral("Åre ö 5 € ł")), QByteArray("\xC5re \xF6 5 \x80 l"));
}

}  // namespace
