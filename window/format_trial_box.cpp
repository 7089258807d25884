/*
 * Builds a box where a date and a time format are typed or filled in by a button, and tells its
 * owner when they are to be tried. The buttons for the run and for the regional settings only emit
 * signals; the box starts no check and opens no settings itself. setUserFormats() gives it the
 * user's own formats, which it remembers both to put them back on request and to tell whether a
 * field has been changed from them.
 */
#include "window/format_trial_box.h"

#include "check/diagnosis.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace window {

FormatTrialBox::FormatTrialBox(const QString &dateName, const QString &timeName, QWidget *parent)
    : QGroupBox(QStringLiteral("Prova med andra format"), parent), dateFormatEdit(new QLineEdit(this)),
      timeFormatEdit(new QLineEdit(this)), suggestionButton(new QPushButton(this)),
      ownFormatsButton(new QPushButton(QStringLiteral("Mina format"), this)),
      tryButton(new QPushButton(QStringLiteral("Kör med dessa format"), this)),
      regionalSettingsButton(new QPushButton(QStringLiteral("Ändra regionsinställningar…"), this)),
      problemLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("formatTrialBox"));
    dateFormatEdit->setObjectName(QStringLiteral("dateFormatEdit"));
    // The label beside the field is not tied to it as a buddy, so the field carries the name
    // itself for screen readers.
    dateFormatEdit->setAccessibleName(dateName);
    timeFormatEdit->setObjectName(QStringLiteral("timeFormatEdit"));
    timeFormatEdit->setAccessibleName(timeName);
    suggestionButton->setObjectName(QStringLiteral("suggestionButton"));
    // Both values go into one arg() call, which fills the places in a single pass: a percent sign
    // in the first is not taken for a place of the second.
    suggestionButton->setText(
        QStringLiteral("Förslaget: %1 och %2")
            .arg(QLatin1String(check::kStandardDateFormat), QLatin1String(check::kStandardTimeFormat)));
    suggestionButton->setToolTip(QStringLiteral("Formaten som inget datum kan få fel längd med"));
    ownFormatsButton->setObjectName(QStringLiteral("ownFormatsButton"));
    ownFormatsButton->setToolTip(QStringLiteral("Dina egna format, som \"Kör\" alltid använder"));
    tryButton->setObjectName(QStringLiteral("tryFormatsButton"));
    tryButton->setToolTip(
        QStringLiteral("Kör hela kontrollen som om dina format vore dessa; systemets inställningar ändras inte"));
    regionalSettingsButton->setObjectName(QStringLiteral("regionalSettingsButton"));
    regionalSettingsButton->setToolTip(
        QStringLiteral("Öppnar systemets inställningar för datum- och tidsformat, som alla program följer"));
    problemLabel->setObjectName(QStringLiteral("formatProblemLabel"));
    // Keeps characters such as < in a message from being read as markup.
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setWordWrap(true);
    problemLabel->hide();

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(dateName + u':', this), 0, 0);
    fields->addWidget(dateFormatEdit, 0, 1);
    fields->addWidget(new QLabel(timeName + u':', this), 0, 2);
    fields->addWidget(timeFormatEdit, 0, 3);
    // The two fields share the spare width equally, while the labels keep theirs.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tryButton);
    buttons->addWidget(suggestionButton);
    buttons->addWidget(ownFormatsButton);
    buttons->addStretch(1);
    buttons->addWidget(regionalSettingsButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(problemLabel);

    connect(suggestionButton, &QPushButton::clicked, this, [this] {
        dateFormatEdit->setText(QLatin1String(check::kStandardDateFormat));
        timeFormatEdit->setText(QLatin1String(check::kStandardTimeFormat));
        // A message shown concerned the formats just replaced, so it goes with them.
        showProblem({});
    });
    connect(ownFormatsButton, &QPushButton::clicked, this, &FormatTrialBox::putOwnFormats);
    // The fields are read at the click and passed on as typed; judging them is left to the
    // receiver.
    connect(tryButton, &QPushButton::clicked, this, [this] { emit tryRequested(dateFormat(), timeFormat()); });
    connect(regionalSettingsButton, &QPushButton::clicked, this, &FormatTrialBox::regionalSettingsRequested);
}

void FormatTrialBox::setUserFormats(const QString &shortDate, const QString &longTime)
{
    // A field follows the new format only if it still holds the old one. If the own date format
    // was yyyy-MM-dd and the field says d/M/yyyy, that text stays. Date and time are judged apart,
    // so one may follow while the other is kept.
    if (dateFormatEdit->text() == userDate_)
        dateFormatEdit->setText(shortDate);
    if (timeFormatEdit->text() == userTime_)
        timeFormatEdit->setText(longTime);
    // Stored last, since the comparisons above need the former formats.
    userDate_ = shortDate;
    userTime_ = longTime;
}

void FormatTrialBox::putOwnFormats()
{
    dateFormatEdit->setText(userDate_);
    timeFormatEdit->setText(userTime_);
    showProblem({});
}

void FormatTrialBox::showProblem(const QString &text)
{
    problemLabel->setText(text);
    // An empty text hides the label, so showProblem({}) is how a message is taken away.
    problemLabel->setVisible(!text.isEmpty());
}

QString FormatTrialBox::dateFormat() const
{
    return dateFormatEdit->text();
}

QString FormatTrialBox::timeFormat() const
{
    return timeFormatEdit->text();
}

}  // namespace window
