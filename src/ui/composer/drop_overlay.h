#pragma once

#include <QWidget>

// Covers the composer while files are dragged over it: a download arrow and
// "Drop files here" on a 15%-opaque primary-coloured background. Transparent to the
// mouse, so the drag keeps reaching the composer.
class DropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DropOverlay(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
