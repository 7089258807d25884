// A platform theme for the key Qt's Windows platform asks for ("windows"),
// as a file planted in the suite's folder would be one: Qt, which reads a
// plugin's metadata without loading it, loads this one where it looks for
// plugins in that folder. It leaves its marker and makes no theme, so that
// Qt goes on with its own.
#include <QtGui/qpa/qplatformthemeplugin.h>

extern "C" {
#include "loaded_marker.h"
}

class PlantedTheme : public QPlatformThemePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformThemeFactoryInterface_iid FILE "planted_theme.json")
public:
    QPlatformTheme *create(const QString &, const QStringList &) override { return nullptr; }
};

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        leave_loaded_marker(self);
    return TRUE;
}

#include "planted_theme.moc"
