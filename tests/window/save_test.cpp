#include "tests/support/log_text.h"
#include "tests/support/qt_printers.h"
#include "platform/os.h"
#include "tests/window/form_fixture.h"
#include "report/log_file.h"
#include "window/findings_model.h"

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
#include <optional>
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

    // The window shows these findings, of a run that goes on.
    void showFindings(const QList<check::Finding> &findings)
    {
        form->findingsView->clear();
        form->findingsView->appendFindings(findings);
        form->findingsView->flushPending();
    }
    // The run of the findings shown has read every table, which ends the
    // log with "Klar."; told that it found none, with the line that says so.
    void endRun(qint64 found)
    {
        check::RunOutcome done;
        done.findings = found;
        form->findingsView->findings()->setRunEnd(done);
    }
    // A log of "Klar." alone: a run whose findings are not shown.
    void showKlarOnly()
    {
        showFindings({});
        endRun(1);
    }

    // Saves through "Spara logg"; the message of an error box, if one came.
    QString clickSave(const QString &pick)
    {
        answer = pick;
        const auto boxes = guitest::closingBoxes([&] { form->saveButton->click(); });
        return boxes.empty() ? QString() : boxes.front().text;
    }
};

// A finding in table T (without keys) whose column D holds the text.
check::Finding findingWithText(const QString &text)
{
    check::Finding finding;
    finding.table = QStringLiteral("T");
    finding.column = QStringLiteral("D");
    finding.text = text;
    return finding;
}

TEST(Save, BytesOfTheFile)
{
    // The lines of a finding in T (no keys) with the text, as bytes.
    const QByteArray headerOfT = "T" + QByteArray(82, ' ') + "\r\n";
    auto lineOfT = [&](const QByteArray &text) { return headerOfT + QByteArray(84, ' ') + "D=" + text + "\r\n"; };
    check::Finding order;
    order.table = QStringLiteral("ORDERS");
    order.keyNames = {QStringLiteral("ORDERNO"), QStringLiteral("AKTID"), QString()};
    order.keyValues = {QStringLiteral("512"), QStringLiteral("77"), QString()};
    order.column = QStringLiteral("DELIVERED");
    order.text = QStringLiteral("2014-06-05 9:30:00");
    const QString header = QStringLiteral("ORDERS") + blanks(14) + u' ' + QStringLiteral("ORDERNO") + blanks(13) +
                           u' ' + QStringLiteral("AKTID") + blanks(15) + u' ' + blanks(20);
    const QString orderLine = blanks(21) + QStringLiteral("512") + blanks(17) + u' ' + QStringLiteral("77") +
                              blanks(18) + u' ' + blanks(20) + QStringLiteral(" DELIVERED=2014-06-05 9:30:00");
    const QString longText(300, u'9');
    check::Finding wide = findingWithText(longText);
    wide.column = QStringLiteral("LEVERERAD");
    const struct {
        const char *name;
        QList<check::Finding> findings;
        std::optional<qint64> doneWith;  // the run has ended, having found so many
        QByteArray bytes;
    } rows[] = {
        {"empty log", {}, std::nullopt, ""},
        {"the two lines of a clean run", {}, 0, "Klar.\r\nHittade inga felaktiga datum\r\n"},
        {"Swedish letters, one byte each",
         {findingWithText("åäö ÅÄÖ é")},
         std::nullopt,
         lineOfT("\xE5\xE4\xF6 \xC5\xC4\xD6 \xE9")},
        {"euro sign in the code page", {findingWithText("12 €")}, 1, lineOfT("12 \x80") + "Klar.\r\n"},
        {"best-fit substitutes", {findingWithText("Čačák ő ŕ")}, std::nullopt, lineOfT("Cac\xE1k o r")},
        {"no substitute at all", {findingWithText("漢字")}, std::nullopt, lineOfT("??")},
        {"trailing blanks of a header line kept",
         {order},
         std::nullopt,
         header.toLatin1() + "\r\n" + orderLine.toLatin1() + "\r\n"},
        {"a line wider than the list written whole",
         {wide},
         std::nullopt,
         "T" + QByteArray(82, ' ') + "\r\n" + QByteArray(84, ' ') + "LEVERERAD=" + longText.toLatin1() + "\r\n"},
    };
    for (const auto &row : rows) {
        SaveFixture f;
        f.showFindings(row.findings);
        if (row.doneWith)
            f.endRun(*row.doneWith);
        const QStringList before = guitest::logLines(*f.form->findingsView);
        const QString path = f.folder.file(QStringLiteral("logg.txt"));
        EXPECT_EQ(f.clickSave(path), "") << row.name;
        EXPECT_EQ(guitest::readFile(path), row.bytes) << row.name;
        EXPECT_EQ(guitest::logLines(*f.form->findingsView), before) << row.name;  // saving changes nothing
    }
    EXPECT_EQ(QByteArray("Klar.\r\nHittade inga felaktiga datum\r\n").size(), 37);
}

TEST(Save, ExistingLongerFileIsReplacedWithoutAQuestion)
{
    SaveFixture f;
    const QString path = f.folder.file(QStringLiteral("gammal.txt"));
    ASSERT_TRUE(guitest::writeFile(path, QByteArray(5000, 'x')));
    f.showKlarOnly();
    EXPECT_EQ(f.clickSave(path), "");
    EXPECT_EQ(guitest::readFile(path), "Klar.\r\n");
    // Only that file: nothing left beside it.
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"gammal.txt"});
}

TEST(Save, CancelTouchesNothingAndTheLastConfirmedNameIsProposedAgain)
{
    SaveFixture f;
    f.showFindings({});
    f.endRun(0);
    const QString first = f.folder.file(QStringLiteral("första.txt"));
    const QString second = f.folder.file(QStringLiteral("andra.txt"));
    ASSERT_TRUE(guitest::writeFile(second, "kvar"));

    EXPECT_EQ(f.clickSave(first), "");
    f.showFindings({findingWithText("annat")});
    EXPECT_EQ(f.clickSave(QString()), "");  // cancelled
    EXPECT_EQ(f.clickSave(second), "");

    ASSERT_EQ(f.proposed.size(), 3);
    EXPECT_EQ(f.proposed[0], "");
    EXPECT_EQ(f.proposed[1], QDir::toNativeSeparators(first));
    EXPECT_EQ(f.proposed[2], QDir::toNativeSeparators(first));  // a cancel does not change it
    EXPECT_EQ(guitest::readFile(first), "Klar.\r\nHittade inga felaktiga datum\r\n");
    EXPECT_EQ(guitest::readFile(second), "T" + QByteArray(82, ' ') + "\r\n" + QByteArray(84, ' ') + "D=annat\r\n");
    EXPECT_EQ(f.form->saveDialog.fileName, QDir::toNativeSeparators(second));
}

TEST(Save, TheSystemDialogOffersTextAndCsvFilesAndAddsTheExtension)
{
    SaveFixture f;
    f.form->saveDialog.chooser = &window::SaveFileDialog::showFileDialog;
    f.showKlarOnly();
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
        f.showKlarOnly();
        const QString path = f.folder.file(row.target);
        if (row.directory) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        guitest::writeFile(f.folder.file(QStringLiteral("fil.txt")), "orörd");
        EXPECT_EQ(f.clickSave(path), QStringLiteral("Cannot create file \"%1\". %2.").arg(path, row.systemText))
            << row.name;
        EXPECT_EQ(guitest::readFile(f.folder.file(QStringLiteral("fil.txt"))), "orörd") << row.name;
        EXPECT_EQ(guitest::logLines(*f.form->findingsView), QStringList{"Klar."}) << row.name;  // unchanged
        // Saving to another name at once works.
        EXPECT_EQ(f.clickSave(f.folder.file(QStringLiteral("annan.txt"))), "") << row.name;
        EXPECT_EQ(guitest::readFile(f.folder.file(QStringLiteral("annan.txt"))), "Klar.\r\n") << row.name;
    }
}

// No write bit for anyone: read-only, also for root (which the system itself would let write).
TEST(Save, ReadOnlyFileGivesTheCreationErrorAndKeepsItsContent)
{
    SaveFixture f;
    f.showKlarOnly();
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

    f.showKlarOnly();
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

    QList<check::Finding> findings;
    for (int i = 0; i < 400; ++i)
        findings.append(findingWithText(QString(500, QChar(u'a' + i % 26))));  // 200 kB: more than the disk holds
    f.showFindings(findings);
    EXPECT_EQ(f.clickSave(existing),
              QStringLiteral("Stream write error \"%1\". No space left on device.").arg(existing));
    EXPECT_EQ(guitest::readFile(existing), "gammalt innehåll");
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{"logg.txt"});

    // A new name that fails the same way leaves no file behind.
    const QString fresh = mountPoint + QStringLiteral("/ny.txt");
    EXPECT_EQ(f.clickSave(fresh), QStringLiteral("Stream write error \"%1\". No space left on device.").arg(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));

    // A log that fits replaces the file.
    f.showKlarOnly();
    EXPECT_EQ(f.clickSave(existing), "");
    EXPECT_EQ(guitest::readFile(existing), "Klar.\r\n");
}

// A pipe or a device is no file to save in: the save says so at once, and
// never opens it (a reader of the pipe would see an empty file, or the save
// would wait for a reader).
TEST(Save, APipeOrADeviceIsRefusedAtOnce)
{
    SaveFixture f;
    f.showKlarOnly();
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
    f.showKlarOnly();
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
        f.showKlarOnly();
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
    f.showKlarOnly();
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
