#pragma once

#include <QWidget>

// What a secured file or audio attachment shows until it is unlocked: a rounded box
// with a lock and "Secured content" in the current language.
class LockedPlaceholder : public QWidget {
    Q_OBJECT

public:
    // `cornerRadius`: 8 beside file cards, 24 beside audio players.
    explicit LockedPlaceholder(int cornerRadius, QWidget *parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cornerRadius;
};
