#pragma once

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Draws the frames of a player's video sink, either whole inside the widget or cropped
// to fill it.
class VideoFrameView : public QWidget {
    Q_OBJECT

public:
    explicit VideoFrameView(bool fill, QWidget *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    QSize frameSize() const { return m_frame.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
    bool m_fill;
};
