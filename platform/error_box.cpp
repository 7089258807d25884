#include "platform/error_box.h"

#include "platform/application_title.h"
#include "platform/error.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace platform {
namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, const char *objectName)
{
    // Without a title of the program's own, Qt's display name (the executable's name).
    QString title = applicationTitle();
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QString::fromLatin1(objectName));
    // Messages quote database names and server texts, which may hold '<'.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

void showErrorBox(QWidget *parent, const QString &message)
{
    showBox(parent, QMessageBox::Critical, withClosingPeriod(message), kErrorBoxObjectName);
}

void showMessage(QWidget *parent, const QString &message)
{
    showBox(parent, QMessageBox::NoIcon, message, kMessageBoxObjectName);
}

}  // namespace platform
