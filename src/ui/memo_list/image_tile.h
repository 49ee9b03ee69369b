#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// One attachment image on a card: the full card width, or a fixed tile. The image is
// decoded by ImageLoader when the tile is first painted, so cards scrolled past are
// never decoded. Secured images are drawn blurred under a lock.
class ImageTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCornerRadius = 8;
    static constexpr int kBrokenFullWidthHeight = 200;

    // `fixedSize` empty: full width, with a height that follows the width.
    ImageTile(QString absolutePath, QSize fixedSize, bool locked, QWidget *parent = nullptr);

    bool isLocked() const { return m_locked; }
    bool isBroken() const { return m_broken; }
    bool hasImage() const { return !m_image.isNull(); }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void request(const QSize &devicePixels);

    QString m_path;
    QSize m_fixedSize;
    bool m_locked;
    bool m_broken;  // an unreadable file, or a path that resolved to nothing
    QString m_requestedKey;
    QString m_imageKey;  // the request m_image answers
    QImage m_image;
};
