#include "tests/support/log_text.h"
#include "tests/support/qt_printers.h"
#include "platform/os.h"
#include "tests/window/form_fixture.h"
#include "report/log_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using window::MainWindow;

using fbtest::blanks;

// The user's settings and Documents folder of these tests, apart from the
// real user's: the configuration folder (where the program keeps the folder
// saved to last) is a scratch folder for the whole process, set before
// anything reads settings, as Qt reads its place once. Its user-dirs.dirs
// names the Documents folder, as a desktop's does ("Dokument" on a Swedish one).
class UserFolders : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<guitest::ScratchFolder>();
        const QString config = folder_->file(QStringLiteral("config"));
        documents_ = folder_->file(QStringLiteral("Dokument"));
        QDir().mkpath(config);
        QDir().mkpath(documents_);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        guitest::writeFile(config + QStringLiteral("/user-dirs.dirs"),
                           "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents_) + "\"\n");
    }
    void TearDown() override { folder_.reset(); }

    static const QString &documents() { return documents_; }

private:
    std::unique_ptr<guitest::ScratchFolder> folder_;
    static inline QString documents_;
};

[[maybe_unused]] testing::Environment *const userFolders = testing::AddGlobalTestEnvironment(new UserFolders);

struct SaveFixture : guitest::FormFixture {
    MainWindow *form;
    QStringList proposed;  // what the dialog proposed, call by call
    QStringList folders;   // the folder it opened in, call by call
    QString answer;        // what the user picks; empty: cancel

    SaveFixture()
    {
        // Nothing saved before, in this run or an earlier one.
        QSettings(QStringLiteral("Tovek"), QStringLiteral("Datumkontroll")).clear();
        form = &create();
        answerInPlaceOfTheDialog();
    }

    // The program started again: a new window, with what it keeps between runs.
    void restart()
    {
        form = &create();
        answerInPlaceOfTheDialog();
    }

    void answerInPlaceOfTheDialog()
    {
        form->saveDialog.chooser = [this](QWidget *, const window::SaveFileDialog &dialog) {
            proposed.append(dialog.fileName);
            folders.append(dialog.folder);
            return answer;
        };
    }

    void setLog(const QStringList &lines)
    {
        form->findingsView->clear();
        form->findingsView->appendLines(lines);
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
    const QString header = QStringLiteral("ORDERS") + blanks(14) + u' ' + QStringLiteral("ORDERNO") + blanks(13) +
                           u' ' + QStringLiteral("AKTID") + blanks(15) + u' ' + blanks(20);
    const QString longLine = blanks(84) + QStringLiteral("LEVERERAD=") + QString(300, u'9');
    const struct {
        const char *name;
        QStringList lines;
        QByteArray bytes;
    } rows[] = {
        {"empty log", {}, ""},
        {"the two lines of a clean run",
         {"Klar.", "Hittade inga felaktiga datum"},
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
        EXPECT_EQ(guitest::logLines(*f.form->findingsView), row.lines) << row.name;  // saving changes nothing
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
    const bool found = guitest::answeringFileDialog(
        [&] { f.form->saveButton->click(); },
        [&](QWidget *widget) {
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
    ASSERT_TRUE(guitest::answeringFileDialog([&] { f.form->saveButton->click(); },
                                             [&](QWidget *widget) {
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
        EXPECT_EQ(guitest::logLines(*f.form->findingsView), QStringList{"Klar."}) << row.name;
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

// The dialog never opens in the working folder, which the suite's shortcut
// makes the program's folder, where a user may not write.
TEST(SaveFolder, DocumentsUntilSavedThenTheFolderSavedToLastAlsoInTheNextRun)
{
    SaveFixture f;
    ASSERT_NE(QDir::currentPath(), UserFolders::documents());
    f.setLog({"Klar."});
    const QString first = f.folder.file(QStringLiteral("första"));
    const QString second = f.folder.file(QStringLiteral("andra"));
    QDir().mkpath(first);
    QDir().mkpath(second);

    EXPECT_EQ(f.clickSave(QString()), "");  // cancelled: nothing saved yet
    EXPECT_EQ(f.clickSave(first + QStringLiteral("/logg.txt")), "");
    EXPECT_EQ(f.clickSave(second + QStringLiteral("/logg.txt")), "");
    EXPECT_EQ(f.clickSave(QString()), "");
    f.restart();
    EXPECT_EQ(f.clickSave(QString()), "");
    // A failed save is no folder saved to.
    const QString missing = f.folder.file(QStringLiteral("saknas/logg.txt"));
    EXPECT_NE(f.clickSave(missing), "");
    f.restart();
    EXPECT_EQ(f.clickSave(QString()), "");

    const QString documents = QDir::toNativeSeparators(UserFolders::documents());
    EXPECT_EQ(f.folders, (QStringList{documents, documents, QDir::toNativeSeparators(first),
                                      QDir::toNativeSeparators(second), QDir::toNativeSeparators(second),
                                      QDir::toNativeSeparators(second), QDir::toNativeSeparators(second)}));
    // The proposed name is the last confirmed one within a run, none in a new run.
    EXPECT_EQ(f.proposed, (QStringList{"", "", QDir::toNativeSeparators(first + QStringLiteral("/logg.txt")),
                                       QDir::toNativeSeparators(second + QStringLiteral("/logg.txt")), "", "", ""}));
    EXPECT_EQ(guitest::readFile(second + QStringLiteral("/logg.txt")), "Klar.\r\n");
}

// Folders that are gone by the time the dialog opens are passed over.
TEST(SaveFolder, AFolderThatIsGoneIsPassedOver)
{
    enum class Opens { Saved, Documents, Home };
    const struct {
        const char *name;
        bool savedFolderGone;  // removed after the save
        bool restart;          // the next run, where nothing is proposed
        bool documentsGone;
        Opens expected;
    } rows[] = {
        {"the proposed name's folder", false, false, false, Opens::Saved},
        {"the folder saved to last, next run", false, true, false, Opens::Saved},
        {"the proposed name's folder gone", true, false, false, Opens::Documents},
        {"the folder saved to last gone, next run", true, true, false, Opens::Documents},
        {"no Documents folder either", true, true, true, Opens::Home},
    };
    for (const auto &row : rows) {
        SaveFixture f;
        f.setLog({"Klar."});
        const QString saved = f.folder.file(QStringLiteral("sparat"));
        QDir().mkpath(saved);
        ASSERT_EQ(f.clickSave(saved + QStringLiteral("/logg.txt")), "") << row.name;
        if (row.savedFolderGone) {
            ASSERT_TRUE(QDir(saved).removeRecursively()) << row.name;
        }
        if (row.restart)
            f.restart();
        const QString documents = UserFolders::documents();
        const QString hidden = documents + QStringLiteral(".undan");
        if (row.documentsGone) {
            ASSERT_TRUE(QDir().rename(documents, hidden)) << row.name;
        }
        f.clickSave(QString());
        if (row.documentsGone)
            QDir().rename(hidden, documents);

        const QString expected = QDir::toNativeSeparators(row.expected == Opens::Saved       ? saved
                                                          : row.expected == Opens::Documents ? documents
                                                                                             : QDir::homePath());
        ASSERT_EQ(f.folders.size(), 2) << row.name;
        EXPECT_EQ(f.folders[1], expected) << row.name;
    }
}

// The system's dialog itself opens in that folder, with the proposed name.
TEST(SaveFolder, TheSystemDialogOpensThere)
{
    SaveFixture f;
    f.form->saveDialog.chooser = &window::SaveFileDialog::showFileDialog;
    f.setLog({"Klar."});
    f.form->show();
    const QString target = f.folder.file(QStringLiteral("loggar"));
    QDir().mkpath(target);

    QString opened;
    ASSERT_TRUE(guitest::answeringFileDialog([&] { f.form->saveButton->click(); },
                                             [&](QWidget *widget) {
                                                 auto *dialog = static_cast<QFileDialog *>(widget);
                                                 opened = dialog->directory().absolutePath();
                                                 dialog->selectFile(target + QStringLiteral("/logg.txt"));
                                                 static_cast<QDialog *>(dialog)->accept();
                                             }));
    EXPECT_EQ(opened, UserFolders::documents());
    EXPECT_EQ(guitest::readFile(target + QStringLiteral("/logg.txt")), "Klar.\r\n");

    f.restart();
    f.form->saveDialog.chooser = &window::SaveFileDialog::showFileDialog;
    f.form->show();
    QString name;
    ASSERT_TRUE(guitest::answeringFileDialog([&] { f.form->saveButton->click(); },
                                             [&](QWidget *widget) {
                                                 auto *dialog = static_cast<QFileDialog *>(widget);
                                                 opened = dialog->directory().absolutePath();
                                                 auto *edit =
                                                     dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                                 name = edit ? edit->text() : QStringLiteral("(no name field)");
                                                 dialog->reject();
                                             }));
    EXPECT_EQ(opened, target);
    EXPECT_EQ(name, "");
}

}  // namespace
