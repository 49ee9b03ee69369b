#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// A general attachment (PDF, text or any other file) inside a card: its icon, the name
// without the import time stamp, its size when the file exists, and an open-in-new mark.
class FileCardWidget : public QWidget {
    Q_OBJECT

public:
    FileCardWidget(const QString &path, std::optional<qint64> size, QWidget *parent = nullptr);

    QString displayName() const { return m_displayName; }
    QString sizeText() const { return m_sizeText; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_extension;
    QString m_displayName;
    QString m_sizeText;
};
