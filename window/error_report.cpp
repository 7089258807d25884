#include "window/error_report.h"

#include "db/database_error.h"
#include "platform/error_box.h"
#include "window/window_errors.h"

#include <QString>

#include <exception>

namespace window {

void showCurrentException(QWidget *parent)
{
    QString message;
    try {
        throw;
    } catch (const db::DatabaseError &error) {
        message = error.message();
    } catch (const WindowError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        // Every error type of the program carries UTF-8 in what().
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    platform::showErrorBox(parent, message);
}

}  // namespace window
