#include "ui/composer/secure_text_highlighter.h"

#include "core/security/secure_text_controller.h"

#include <QTextDocument>

#include <algorithm>

SecureTextHighlighter::SecureTextHighlighter(QTextDocument *document,
                                             SecureTextEditingController *controller)
    : QSyntaxHighlighter(document), m_controller(controller) {
    connect(controller, &SecureTextEditingController::changed, this,
            &QSyntaxHighlighter::rehighlight);
}

void SecureTextHighlighter::highlightBlock(const QString &text) {
    // Runs are computed from the controller's text, which equals the document's plain
    // text once the change has been fed back; until then the runs may be stale and
    // are clipped to the block.
    if (!m_controller) {
        return;
    }
    const qsizetype blockStart = currentBlock().position();
    const qsizetype blockEnd = blockStart + text.size();
    for (const TextRun &run : m_controller->buildTextSpan()) {
        if (!run.foreground && !run.background) {
            continue;
        }
        const qsizetype start = std::max(run.range.start, blockStart);
        const qsizetype end = std::min(run.range.end, blockEnd);
        if (start >= end) {
            continue;
        }
        QTextCharFormat format;
        if (run.foreground) {
            format.setForeground(QColor::fromRgba(*run.foreground));
        }
        if (run.background) {
            format.setBackground(QColor::fromRgba(*run.background));
        }
        setFormat(int(start - blockStart), int(end - start), format);
    }
}
