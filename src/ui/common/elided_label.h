#pragma once

#include <QString>
#include <QWidget>

// Plain text wrapped to at most a number of lines, the last one ending in an ellipsis
// when the text does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The lines shown at `width`; the last is elided when text remains.
    QStringList lines(int width) const;

    QString m_text;
    int m_maxLines;
    // lines() of the last width asked; -1 when unknown.
    mutable int m_cachedWidth = -1;
    mutable QStringList m_cachedLines;
};
