#pragma once

#include <QPushButton>

namespace window {

// A plain push button: pressed by a click, or by Enter or the space bar while
// it has the focus. It is never the window's default button, so Enter in
// another control presses nothing.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace window
