/*
 * Keeps the latest frame from the sink and repaints the widget with it, centred on black.
 */
#include "ui/media/video_frame_view.h"

#include <QPainter>
#include <QVideoSink>

VideoFrameView::VideoFrameView(bool fill, QWidget *parent)
    : QWidget(parent), m_sink(new QVideoSink(this)), m_fill(fill) {
    // Qt no longer clears the background, so paintEvent() must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        update();
    });
}

void VideoFrameView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid()) {
        return;
    }
    QSizeF size = m_frame.size();
    // In a 400x400 widget a 1920x1080 frame becomes 400x225 when fitted, or about 711x400 when
    // filling.
    size.scale(QSizeF(this->size()), m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(rect()).center());
    painter.setClipRect(rect());
    QVideoFrame::PaintOptions options;
    m_frame.paint(&painter, target, options);
}
