/*
 * Draws head_ and outcome_ as one line of text. setText() stores both and asks for layout and
 * repaint; paintEvent() then draws what shownText() makes of the current width.
 */
#include "window/band_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace window {

BandLabel::BandLabel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void BandLabel::setText(const QString &head, const QString &outcome)
{
    if (head == head_ && outcome == outcome_)
        return;
    head_ = head;
    outcome_ = outcome;
    setAccessibleName(text());
    // Both size hints follow from the text, so the layout has to ask again; update() alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

QString BandLabel::shownText() const
{
    const QFontMetrics metrics(font());
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= width())
        return whole;
    // The head gives way, down to its ellipsis; the outcome stays.
    const int room = width() - metrics.horizontalAdvance(outcome_);
    // With a width of 100 and an outcome of 40, the head gets 60. With a width of 30, room is -10
    // and is taken as 0.
    const QString head = metrics.elidedText(head_, Qt::ElideRight, qMax(0, room));
    return head + outcome_;
}

QSize BandLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

// Room for the outcome and an ellipsis in front of it.
QSize BandLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int ellipsis = head_.isEmpty() ? 0 : metrics.horizontalAdvance(QStringLiteral("…"));
    return {metrics.horizontalAdvance(outcome_) + ellipsis, metrics.height()};
}

void BandLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

}  // namespace window
