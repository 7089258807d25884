/*
 * Draws one line of text in a widget that resizes itself when its text or font changes. Measuring
 * and painting both go through shownText(), so the size fits what is drawn, while text_ keeps its
 * line breaks.
 */
#include "window/auto_size_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace window {

AutoSizeLabel::AutoSizeLabel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void AutoSizeLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    resize(sizeHint());
    update();
}

QString AutoSizeLabel::shownText() const
{
    QString shown = text_;
    // Breaks at the end are dropped, those inside become blanks; a carriage return and line feed
    // between two words show as two blanks.
    while (!shown.isEmpty() && (shown.back() == u'\n' || shown.back() == u'\r'))
        shown.chop(1);
    shown.replace(u'\r', u' ');
    shown.replace(u'\n', u' ');
    return shown;
}

// An empty label is measured as one blank, so it keeps a height and a
// clickable width like a label with text.
QSize AutoSizeLabel::sizeHint() const
{
    const QString shown = shownText();
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(shown.isEmpty() ? QStringLiteral(" ") : shown), metrics.height()};
}

void AutoSizeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText());
}

void AutoSizeLabel::changeEvent(QEvent *event)
{
    // A new font changes the measure without passing through setText().
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
    QWidget::changeEvent(event);
}

}  // namespace window
