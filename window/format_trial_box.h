#pragma once

#include <QGroupBox>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace window {

// "Prova med andra format": a short date and a long time format to run the
// check with instead of the user's, to see what another setting would give
// before the system's (which every program follows) is changed. The fields
// start with the user's formats; the diagnosis's suggestion fills them with
// the standard formats, and "Mina format" puts the user's back.
class FormatTrialBox : public QGroupBox {
    Q_OBJECT
public:
    // dateName and timeName: the settings as the system calls them ("Kort
    // datum", "Lång tid"), for the fields' labels.
    FormatTrialBox(const QString &dateName, const QString &timeName, QWidget *parent = nullptr);

    QLineEdit *dateFormatEdit;
    QLineEdit *timeFormatEdit;
    QPushButton *suggestionButton;
    QPushButton *ownFormatsButton;
    QPushButton *tryButton;
    // Only where the system has a page of its own for the formats.
    QPushButton *regionalSettingsButton;
    QLabel *problemLabel;

    // The user's formats as the check writes them. Fields that showed the
    // user's formats until now follow; fields the user has edited stay.
    void setUserFormats(const QString &shortDate, const QString &longTime);
    // Why the formats cannot run, beside the fields; empty hides it.
    void showProblem(const QString &text);

    QString dateFormat() const;
    QString timeFormat() const;

signals:
    // "Kör med dessa format".
    void tryRequested(const QString &shortDate, const QString &longTime);
    void regionalSettingsRequested();

private:
    void putOwnFormats();

    QString userDate_;
    QString userTime_;
};

}  // namespace window
