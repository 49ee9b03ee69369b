#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// One image drawn whole inside the widget, zoomed with the wheel (or a double click)
// and panned by dragging while zoomed in. An image that failed to load shows a grey
// area with a broken-image mark.
class ZoomableImageView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxScale = 5.0;
    // Above this the view counts as zoomed in.
    static constexpr qreal kZoomedIn = 1.05;

    explicit ZoomableImageView(QWidget *parent = nullptr);

    // A null image with `failed` set shows the broken-image area.
    void setImage(const QImage &image, bool failed);
    qreal scale() const { return m_scale; }
    QPointF pan() const { return m_pan; }
    bool isZoomedIn() const { return m_scale > kZoomedIn; }
    void setScale(qreal scale);
    void resetZoom();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void clampPan();

    QImage m_image;
    bool m_failed = false;
    qreal m_scale = 1.0;
    QPointF m_pan;
    QPointF m_lastPos;
};
