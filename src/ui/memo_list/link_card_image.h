#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

// The picture at the top of a link card: the card's full width, kHeight high, cover
// fitted, with rounded top corners. The fetched bytes are decoded by ImageLoader when
// the picture is first painted; bytes that do not decode leave nothing in its place.
class LinkCardImage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 160;
    static constexpr int kCornerRadius = 7;

    // Empty `encoded`: the picture is still on its way, and a placeholder keeps its room.
    LinkCardImage(QString imageUrl, QByteArray encoded, QWidget *parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void request(const QSize &devicePixels);

    QString m_imageUrl;
    QByteArray m_encoded;
    QString m_requestedKey;
    QImage m_image;
};
