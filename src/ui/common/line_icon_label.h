#pragma once

#include "ui/common/line_icons.h"

#include <QLabel>

#include <optional>

// A label showing one line icon, drawn at the pixel ratio of the screen its window is on
// and drawn again when the window moves to a screen of another ratio.
class LineIconLabel : public QLabel {
    Q_OBJECT

public:
    explicit LineIconLabel(QWidget *parent = nullptr);
    LineIconLabel(LineIcons::Kind kind, int size, const QColor &color, QWidget *parent = nullptr);
    // In the palette's `role` colour, drawn again when the palette changes (the theme).
    LineIconLabel(LineIcons::Kind kind, int size, QPalette::ColorRole role,
                  QWidget *parent = nullptr);

    void setIcon(LineIcons::Kind kind, int size, const QColor &color);

protected:
    bool event(QEvent *event) override;

private:
    void render();

    LineIcons::Kind m_kind = LineIcons::Kind::list;
    int m_size = 0;  // 0: no icon yet
    QColor m_color;
    std::optional<QPalette::ColorRole> m_role;
};
