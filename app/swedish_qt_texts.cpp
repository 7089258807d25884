/*
 * Supplies Swedish for a fixed set of Qt's own dialog texts, from a table compiled into the
 * program, so no catalogue file has to be found or loaded. translate() searches the table from the
 * top and returns the first entry whose context and source both match. Nothing is changed after
 * compilation, so calls share no state and need no order.
 */
#include "app/swedish_qt_texts.h"

#include <cstring>
#include <string_view>

namespace app {

namespace {

// One translation. The context is part of the key because Qt looks texts up by both.
struct Text {
    std::string_view context;
    // Has to match Qt's text to the letter, with "&" and "%1"; one differing character and the
    // text stays untranslated.
    std::string_view source;
    // UTF-8. A "%1" must be kept, as Qt puts a value there: "%1 File" becomes "%1-fil".
    const char *swedish;
};

// Contexts and source texts as Qt 6 asks for them; the disambiguation of a
// few ("All other platforms") does not change their Swedish.
constexpr Text kTexts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "Open", "Öppna"},
    {"QPlatformTheme", "Close", "Stäng"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QFileDialog", "Save As", "Spara som"},
    {"QFileDialog", "&Save", "&Spara"},
    {"QFileDialog", "Open", "Öppna"},
    {"QFileDialog", "&Open", "&Öppna"},
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "File &name:", "Fil&namn:"},
    {"QFileDialog", "Files of type:", "Filtyp:"},
    {"QFileDialog", "All Files (*)", "Alla filer (*)"},
    {"QFileDialog", "Back", "Bakåt"},
    {"QFileDialog", "Go back", "Gå bakåt"},
    {"QFileDialog", "Forward", "Framåt"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Parent Directory", "Överordnad mapp"},
    {"QFileDialog", "Go to the parent directory", "Gå till den överordnade mappen"},
    {"QFileDialog", "Create New Folder", "Skapa ny mapp"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "List View", "Listvy"},
    {"QFileDialog", "Change to list view mode", "Visa som lista"},
    {"QFileDialog", "Detail View", "Detaljvy"},
    {"QFileDialog", "Change to detail view mode", "Visa med detaljer"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "List of places and bookmarks", "Platser och bokmärken"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "&Rename", "&Byt namn"},
    {"QFileDialog", "&Delete", "&Ta bort"},
    {"QFileDialog", "Show &hidden files", "Visa &dolda filer"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "New Folder", "Ny mapp"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Directory:", "Mapp:"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du ta bort \"%1\"?"},
    {"QFileSystemModel", "Name", "Namn"},
    {"QFileSystemModel", "Size", "Storlek"},
    {"QFileSystemModel", "Type", "Typ"},
    {"QFileSystemModel", "Date Modified", "Ändrad"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
};

}  // namespace

// The disambiguation and the count are ignored, so an entry serves every variant of its text.
QString SwedishQtTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    // Comparing a string_view with a null pointer is undefined, so null is answered before the
    // loop.
    if (context == nullptr || sourceText == nullptr)
        return {};
    for (const Text &text : kTexts)
        if (text.context == context && text.source == sourceText)
            return QString::fromUtf8(text.swedish);
    // A null string, unlike a translation, tells Qt to ask the next translator.
    return {};
}

}  // namespace app
