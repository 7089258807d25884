#pragma once

#include <QApplication>

namespace app {

// The application object: its default error handler shows every exception
// that leaves an event handler in an error box, and the loop goes on; a
// change of the system's regional settings reloads the format settings.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *event) override;
};

}  // namespace app
