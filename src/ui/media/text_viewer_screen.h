#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;
class TextFileReader;

// A text attachment, read-only: markdown (".md" in any case) rendered, any other text
// monospaced and selectable. A file that is not UTF-8 shows "Cannot open file: " with
// the reason.
class TextViewerScreen : public QWidget {
    Q_OBJECT

public:
    TextViewerScreen(const QString &absolutePath, TextFileReader &reader,
                     QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The widget showing the text (a QTextBrowser for markdown, else a QPlainTextEdit)
    // or the error label; none while loading.
    QWidget *body() const { return m_body; }

Q_SIGNALS:
    void closeRequested();
    void loaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void show(const QString &text);
    void showError(const QString &error);

    QString m_path;
    bool m_loading = true;
    QWidget *m_body = nullptr;
    QStackedLayout *m_stack;
};
