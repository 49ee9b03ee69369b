#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QStringList>

class QMimeData;

// The composer's text field. It owns no memo state: keys, pastes, the "Secure" menu
// entry and clicks are turned into signals for InputWidget. Grows with its text
// between one line and a cap, then scrolls.
class ComposerTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerTextEdit(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter without Shift, whatever other modifiers are held.
    void submitRequested();
    // Escape: ends an edit or quote in progress.
    void cancelRequested();
    // Ctrl+V (Command+V on macOS): the composer reads the clipboard itself.
    void pasteRequested();
    // Image bytes inserted by the platform's text input, with their MIME type.
    void imageInserted(const QByteArray &bytes, const QString &mimeType);
    void filesInserted(const QStringList &paths);
    // "Secure" chosen in the context menu for the selection [start, end).
    void secureRequested(int start, int end);
    // A click that left a collapsed caret at `position`.
    void caretPlacedByClick(int position);
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int lineCount() const;
    int heightForText() const;
    void fitToText();
};
