#include "platform/regional_settings.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>

#include <windows.h>

#include <cwchar>

namespace platform {
namespace {

// The system tells every top-level window WM_SETTINGCHANGE with "intl" when
// the user changes the regional settings. Qt reads the formats from the
// system at each call, but announces nothing; the event does that.
class RegionalSettingsFilter : public QAbstractNativeEventFilter {
public:
    explicit RegionalSettingsFilter(QCoreApplication &application) : application_(application) {}

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SETTINGCHANGE && msg->lParam != 0 &&
            std::wcscmp(reinterpret_cast<const wchar_t *>(msg->lParam), L"intl") == 0) {
            QCoreApplication::postEvent(&application_, new QEvent(QEvent::LocaleChange));
        }
        return false;
    }

private:
    QCoreApplication &application_;
};

}  // namespace

void watchRegionalSettings(QCoreApplication &application)
{
    auto *filter = new RegionalSettingsFilter(application);
    application.installNativeEventFilter(filter);
    QObject::connect(&application, &QObject::destroyed, [filter] { delete filter; });
}

}  // namespace platform
