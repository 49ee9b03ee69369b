#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>

class SecureTextEditingController;

// Draws the controller's runs on the composer's document: secured spans on their
// translucent background, hashtags in their colour. Re-highlights whenever the
// controller changes, so the marks follow every edit.
class SecureTextHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SecureTextHighlighter(QTextDocument *document, SecureTextEditingController *controller);

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<SecureTextEditingController> m_controller;
};
