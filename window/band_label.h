#pragma once

#include <QString>
#include <QWidget>

namespace window {

// The band's line of text: a head that may be cut, with "…", where the
// window is narrow, then an outcome that always shows whole (its width is
// the label's least). Where the line fits, it reads as the two texts joined.
class BandLabel : public QWidget {
    Q_OBJECT
public:
    explicit BandLabel(QWidget *parent = nullptr);

    // The two texts joined, as the line reads where it fits.
    QString text() const { return head_ + outcome_; }
    const QString &outcome() const { return outcome_; }
    void setText(const QString &head, const QString &outcome = {});
    void clear() { setText({}); }
    // The line as the label's width shows it.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString head_;
    QString outcome_;
};

}  // namespace window
