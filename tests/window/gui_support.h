#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QApplication;
class QWidget;

namespace window {
class FindingsModel;
class FindingsView;
}  // namespace window

namespace guitest {

// Makes the application object for widget tests (offscreen unless the
// environment names a platform) and destroys it after the last test; make,
// when given, builds it (an application subclass).
using ApplicationMaker = std::function<QApplication *(int &argc, char **argv)>;
void ensureApplication(const ApplicationMaker &make = {});

// What a modal message box showed.
struct SeenBox {
    QString objectName;
    QString title;
    QString text;
    bool mainWindowVisible = false;  // was the main window on screen then?
};

// Runs action; every modal message box that opens meanwhile is recorded and
// closed with OK, so the action can go on.
std::vector<SeenBox> closingBoxes(const std::function<void()> &action);

// Runs action while a timer looks for the modal file dialog; the handler
// is given that dialog (to inspect it and accept or reject it). False when
// no dialog appeared.
bool answeringFileDialog(const std::function<void()> &action, const std::function<void(QWidget *dialog)> &answer);

// The widget as it is painted, in its own pixels.
QImage paintedImage(QWidget *widget);

// A folder under the build's scratch folder, removed by the destructor.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const QString &path() const { return path_; }
    QString file(const QString &name) const;

private:
    QString path_;
};

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The log as "Spara logg" writes it, line by line: the bytes the save
// writes of the findings and the end of their run, read back from the
// log's code page.
QStringList logLines(const window::FindingsModel &findings);
QStringList logLines(const window::FindingsView &view);

// A finding shown from an earlier run, which a run that cannot start must
// leave as it is, and the log's lines it gives.
void showFindingFromBefore(window::FindingsView &view);
QStringList linesFromBefore();

}  // namespace guitest
