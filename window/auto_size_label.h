#pragma once

#include <QString>
#include <QWidget>

namespace window {

// A one-line label that sizes itself to its text, growing to the right from
// its left edge. The text is kept exactly as set (a trailing line break
// included); the label shows it on one line without the trailing break.
class AutoSizeLabel : public QWidget {
    Q_OBJECT
public:
    explicit AutoSizeLabel(QWidget *parent = nullptr);

    const QString &text() const { return text_; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString shownText() const;

    QString text_;
};

}  // namespace window
