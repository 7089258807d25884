#pragma once

#include <QTranslator>

namespace app {

// Swedish for the texts of Qt's own dialogs that the program shows (the save
// dialog, the buttons of message boxes), which Debian's Qt 6 catalogue for
// Swedish leaves in English ("Cancel", "Look in:", the column heads).
// Texts it does not know fall through to the next translator.
class SwedishQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override;
    bool isEmpty() const override { return false; }
};

}  // namespace app
