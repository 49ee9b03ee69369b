#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

class QToolButton;

// One 80 × 80 tile of the composer's attachment strip: an image, a video, an audio
// recording, a file, or a link card. Secured media are drawn blurred under a lock. A
// right click or a long press asks to toggle the tile's protection (media only).
class AttachmentTile : public QWidget {
    Q_OBJECT
public:
    enum class Kind { image, video, audio, file, linkCard };
    static constexpr int kSize = 80;
    static constexpr int kLongPressMs = 500;

    // `path` is absolute for media; `label` is the file's display name or the link's host.
    AttachmentTile(Kind kind, const QString &path, const QString &label, bool secured,
                   QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isSecured() const { return m_secured; }
    QSize sizeHint() const override { return {kSize, kSize}; }

Q_SIGNALS:
    void removeRequested();
    void securityToggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void requestImage(qreal devicePixelRatio);
    void paintContent(QPainter &painter, const QRect &rect) const;

    Kind m_kind;
    QString m_path;
    QString m_label;
    bool m_secured;
    QString m_requestedKey;
    QImage m_image;
    bool m_imageFailed = false;
    QToolButton *m_close = nullptr;
    QTimer m_longPress;
    QPoint m_pressPos;
};
