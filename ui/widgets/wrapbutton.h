#pragma once

#include <QPushButton>

namespace morvane {

// A push button whose caption wraps onto several lines when it is wider than the button, as the
// form's narrow, tall buttons ("查视频信息" in 49 x 37) expect.
class WrapButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace morvane
