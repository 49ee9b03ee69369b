#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// Fades the window's old look out over the new one when the theme changes: a picture
// of the window taken before the change lies on top and turns transparent.
class LookTransition : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 200;

    // Pictures `window` as it is now; call before the new look is applied.
    explicit LookTransition(QWidget *window);
    // Shows the picture over the window and fades it; the overlay deletes itself after.
    void start();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_before;
    QVariantAnimation *m_fade;
    qreal m_opacity = 1.0;
};
