#include "tests/support/log_text.h"
#include "tests/support/qt_printers.h"
#include "platform/os.h"
#include "tests/window/form_fixture.h"
#include "report/log_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using window::MainWindow;

using fbtest::blanks;

struct SaveFixture : guitest::FormFixture {
    MainWindow *form;
    QStringList proposed;  // what the dialog proposed, call by call
    QString answer;        // what the user picks; empty: cancel

    SaveFixture() : form(&create())
    {
        form->saveDialog.chooser = [this](QWidget *, const window::SaveFileDialog &dialog) {
            proposed.append(dialog.fileName);
            return answer;
        };
    }

    void setLog(const QStringList &lines)
    {
        form->findingsView->clear();
        for (const QString &line : lines)
            form->findingsView->appendLine(line);
    }

    // Saves through "Spara logg"; the message of an error box, if one came.
    QString clickSave(const QString &pick)
    {
        answer = pick;
        const auto boxes = guitest::closingBoxes([&] { form->saveButton->click(); });
        return boxes.empty() ? QString() : boxes.front().text;
    }
};

TEST(Save, BytesOfTheFile)
{
    const QString header = QStringLiteral("ORDERS") + blanks(14) + u' ' + QStringLiteral("ORDERNO") + blanks(13) + u' ' +
                           QStringLiteral("AKTID") + blanks(15) + u' ' + blanks(20);
    const QString longLine = blanks(84) + QStringLiteral("LEVERERAD=") + QString(300, u'9');
    const struct {
        const char *name;
        QStringList lines;
        QByteArray bytes;
    } rows[] = {
        {"empty log", {}, ""},
        {"the two lines of a clean run", {"Klar.", "Hittade inga felaktiga datum"},
         "Klar.\r\nHittade inga felaktiga datum\r\n"},
        {"Swedish letters, one byte each", {"åäö ÅÄÖ é"}, "\xE5\xE4\xF6 \xC5\xC4\xD6 \xE9\r\n"},
        {"euro sign in the code page", {"12 €"}, "12 \x80\r\n"},
        {"best-fit substitutes", {"Čačák ő ŕ"}, "Cac\xE1k o r\r\n"},
        {"no substitute at all", {"漢字"}, "??\r\n"},
        {"trailing blanks of a header line kept", {header}, header.toLatin1() + "\r\n"},
        {"a line wider than the list written whole", {longLine}, longLine.toLatin1() + "\r\n"},
        {"an empty line", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    };
    for (const auto &row : rows) {
        SaveFixture f;
        f.setLog(row.lines);
        const QString path = f.folder.file(QStringLiteral("logg.txt"));
        EXPECT_EQ(f.clickSave(path), "") << row.name;
        EXPECT_EQ(guitest::readFile(path), row.bytes) << row.name;
        EXPECT_EQ(f.form->findingsView->logLines(), row.lines) << row.name;  // saving changes nothing
    }
    EXPECT_EQ(QByteArray("Klar.\r\nHittade inga felaktiga datum\r\n").size(), 37);
}

TEST(Save, ExistingLongerFileIsReplacedWithoutAQuestion)
{
    SaveFixture f;
    const QString path = f.folder.file(QStringLiteral("gammal.txt"));
    ASSERT_TRUE(guitest::writeFile(path, QByteArray(5000, 'x')));
    f.setLog({"Klar."});
    EXPECT_EQ(f.clickSave(path), "");
    EXPECT_EQ(guitest::readFile(path), "Klar.\r\n");
    // Only that file: nothing left beside it.
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"gammal.txt"});
}

TEST(Save, CancelTouchesNothingAndTheLastConfirmedNameIsProposedAgain)
{
    SaveFixture f;
    f.setLog({"Klar.", "Hittade inga felaktiga datum"});
    const QString first = f.folder.file(QStringLiteral("första.txt"));
    const QString second = f.folder.file(QStringLiteral("andra.txt"));
    ASSERT_TRUE(guitest::writeFile(second, "kvar"));

    EXPECT_EQ(f.clickSave(first), "");
    f.setLog({"annat"});
    EXPECT_EQ(f.clickSave(QString()), "");  // cancelled
    EXPECT_EQ(f.clickSave(second), "");

    ASSERT_EQ(f.proposed.size(), 3);
    EXPECT_EQ(f.proposed[0], "");
    EXPECT_EQ(f.proposed[1], QDir::toNativeSeparators(first));
    EXPECT_EQ(f.proposed[2], QDir::toNativeSeparators(first));  // a cancel does not change it
    EXPECT_EQ(guitest::readFile(first), "Klar.\r\nHittade inga felaktiga datum\r\n");
    EXPECT_EQ(guitest::readFile(second), "annat\r\n");
    EXPECT_EQ(f.form->saveDialog.fileName, QDir::toNativeSeparators(second));
}

TEST(Save, TheSystemDialogOffersTextAndCsvFilesAndAddsTheExtension)
{
    SaveFixture f;
    f.form->saveDialog.chooser = &window::SaveFileDialog::showFileDialog;
    f.setLog({"Klar."});
    f.form->show();

    QStringList filters;
    QString suffix;
    bool noQuestion = false;
    bool saving = false;
    const bool found = guitest::answeringFileDialog([&] { f.form->saveButton->click(); }, [&](QWidget *widget) {
        auto *dialog = static_cast<QFileDialog *>(widget);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        noQuestion = dialog->testOption(QFileDialog::DontConfirmOverwrite);
        saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->setDirectory(f.folder.path());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("logg utan ändelse"));  // typed without an extension
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(filters, (QStringList{"Textfiler (*.txt)", "CSV-filer (*.csv)"}));
    EXPECT_EQ(suffix, "txt");
    EXPECT_TRUE(noQuestion);
    EXPECT_TRUE(saving);
    const QString saved = f.folder.file(QStringLiteral("logg utan ändelse.txt"));
    EXPECT_EQ(guitest::readFile(saved), "Klar.\r\n");
    EXPECT_EQ(f.form->saveDialog.fileName, QDir::toNativeSeparators(saved));

    // The second time the dialog proposes that name; cancelling writes nothing.
    QString proposed;
    ASSERT_TRUE(guitest::answeringFileDialog([&] { f.form->saveButton->click(); }, [&](QWidget *widget) {
        auto *dialog = static_cast<QFileDialog *>(widget);
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    }));
    EXPECT_EQ(QFileInfo(proposed).absoluteFilePath(), saved);
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files), QStringList{"logg utan ändelse.txt"});
}

TEST(Save, FilesThatCannotBeCreatedGiveTheCreationErrorWithTheSystemsText)
{
    const struct {
        const char *name;
        QString target;  // in the scratch folder
        bool directory;  // make a folder of that name
        QString systemText;
    } rows[] = {
        {"folder missing", "saknas/logg.txt", false, "No such file or directory"},
        {"a folder of that name", "mapp.txt", true, "Is a directory"},
        {"a file as folder", "fil.txt/logg.txt", false, "Not a directory"},
    };
    for (const auto &row : rows) {
        SaveFixture f;
        f.setLog({"Klar."});
        const QString path = f.folder.file(row.target);
        if (row.directory) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        guitest::writeFile(f.folder.file(QStringLiteral("fil.txt")), "orörd");
        EXPECT_EQ(f.clickSave(path), QStringLiteral("Cannot create file \"%1\". %2.").arg(path, row.systemText))
            << row.name;
        EXPECT_EQ(guitest::readFile(f.folder.file(QStringLiteral("fil.txt"))), "orörd") << row.name;
        EXPECT_EQ(f.form->findingsView->logLines(), QStringList{"Klar."}) << row.name;
        // Saving to another name at once works.
        EXPECT_EQ(f.clickSave(f.folder.file(QStringLiteral("annan.txt"))), "") << row.name;
        EXPECT_EQ(guitest::readFile(f.folder.file(QStringLiteral("annan.txt"))), "Klar.\r\n") << row.name;
    }
}

// No write bit for anyone: read-only, also for root (which the system itself would let write).
TEST(Save, ReadOnlyFileGivesTheCreationErrorAndKeepsItsContent)
{
    SaveFixture f;
    f.setLog({"Klar."});
    const QString path = f.folder.file(QStringLiteral("skrivskyddad.txt"));
    ASSERT_TRUE(guitest::writeFile(path, "gammalt"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(f.clickSave(path), QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(path));
    EXPECT_EQ(guitest::readFile(path), "gammalt");
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"skrivskyddad.txt"});
}

// A small file system of its own, so the tests can make it read-only or fill it.
class Tmpfs {
public:
    Tmpfs(const QString &path, const char *options) : path_(path)
    {
        QDir().mkpath(path);
        if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options) == 0)
            mounted_ = true;
        else
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~Tmpfs()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const QString &error() const { return error_; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(path_).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString path_;
    bool mounted_ = false;
    QString error_;
};

TEST(Save, ReadOnlyFileSystemGivesTheCreationErrorAndKeepsTheFile)
{
    SaveFixture f;
    const QString mountPoint = f.folder.file(QStringLiteral("ro"));
    Tmpfs fs(mountPoint, "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a file system here: " << fs.error().toStdString();
    const QString existing = mountPoint + QStringLiteral("/logg.txt");
    ASSERT_TRUE(guitest::writeFile(existing, "gammalt"));
    ASSERT_TRUE(fs.makeReadOnly());

    f.setLog({"Klar."});
    for (const QString &path : {existing, mountPoint + QStringLiteral("/ny.txt")})
        EXPECT_EQ(f.clickSave(path), QStringLiteral("Cannot create file \"%1\". Read-only file system.").arg(path));
    EXPECT_EQ(guitest::readFile(existing), "gammalt");
    EXPECT_FALSE(QFileInfo::exists(mountPoint + QStringLiteral("/ny.txt")));
}

TEST(Save, FullDiskGivesTheWriteErrorAndLeavesTheOldFileIntact)
{
    SaveFixture f;
    const QString mountPoint = f.folder.file(QStringLiteral("liten"));
    Tmpfs fs(mountPoint, "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a file system here: " << fs.error().toStdString();
    const QString existing = mountPoint + QStringLiteral("/logg.txt");
    ASSERT_TRUE(guitest::writeFile(existing, "gammalt innehåll"));

    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines.append(QString(500, QChar(u'a' + i % 26)));  // 200 kB: more than the disk holds
    f.setLog(lines);
    EXPECT_EQ(f.clickSave(existing),
              QStringLiteral("Stream write error \"%1\". No space left on device.").arg(existing));
    EXPECT_EQ(guitest::readFile(existing), "gammalt innehåll");
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{"logg.txt"});

    // A new name that fails the same way leaves no file behind.
    const QString fresh = mountPoint + QStringLiteral("/ny.txt");
    EXPECT_EQ(f.clickSave(fresh), QStringLiteral("Stream write error \"%1\". No space left on device.").arg(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));

    // A log that fits replaces the file.
    f.setLog({"Klar."});
    EXPECT_EQ(f.clickSave(existing), "");
    EXPECT_EQ(guitest::readFile(existing), "Klar.\r\n");
}

// A pipe or a device is no file to save in: the save says so at once, and
// never opens it (a reader of the pipe would see an empty file, or the save
// would wait for a reader).
TEST(Save, APipeOrADeviceIsRefusedAtOnce)
{
    SaveFixture f;
    f.setLog({"Klar."});
    const QString pipe = f.folder.file(QStringLiteral("rör"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    for (const QString &path : {pipe, QStringLiteral("/dev/full")})
        EXPECT_EQ(f.clickSave(path), QStringLiteral("Cannot create file \"%1\". Not a regular file.").arg(path));
    EXPECT_TRUE(QFileInfo(pipe).exists());
    EXPECT_FALSE(QFileInfo(pipe).isFile());
}

}  // namespace
