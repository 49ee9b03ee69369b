#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// The top bar of the PDF and text viewers on the surface colour: a close button, the
// file's name without its import time stamp, and an optional "Download" menu. The close
// button shows full-window too: a desktop window has no back gesture to leave by.
class DocumentTitleBar : public QWidget {
    Q_OBJECT

public:
    DocumentTitleBar(const QString &path, std::function<void()> download,
                     QWidget *parent = nullptr);

    QString title() const { return m_title; }

Q_SIGNALS:
    void closeClicked();

private:
    QString m_title;
};
