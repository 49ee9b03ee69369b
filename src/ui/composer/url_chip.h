#pragma once

#include <QFrame>
#include <QString>

// A URL found in the composer's text, offered for conversion into a link card: a link
// icon, the host, and a close icon.
class UrlChip : public QFrame {
    Q_OBJECT
public:
    explicit UrlChip(const QString &url, QWidget *parent = nullptr);
    const QString &url() const { return m_url; }

    // The host of `url`, or `url` itself when it has none.
    static QString hostOf(const QString &url);

Q_SIGNALS:
    void convertRequested(const QString &url);
    void dismissRequested(const QString &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_url;
};
