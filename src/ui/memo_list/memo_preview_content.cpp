/*
 * Builds a compact column of labels and icons for one memo, entirely in the constructor, and
 * leaves out the optional rows the memo has nothing for. Location, title and excerpt are cut to
 * the given width before they are put in their labels, so they do not adapt if the widget is
 * resized later. The memo is not kept, so showing a changed one takes a new widget.
 */
#include "ui/memo_list/memo_preview_content.h"

#include "core/l10n/app_localizations.h"
#include "core/timeline/memo_summary.h"
#include "ui/common/line_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 14;

QLabel *iconLabel(LineIcons::Kind kind, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(LineIcons::icon(kind, kIconSize, color).pixmap(kIconSize, kIconSize));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

QLabel *textLabel(const QString &text, QWidget *parent, qreal pointSize, bool bold = false) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    // Memo text is shown literally; by default a label guesses the format and could render
    // something like "<b>" as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// "09:00", or "09:00 – 10:30" when an end time is set.
QString timeText(const Memo &memo) {
    QString text = MemoSummary::hourMinute(memo.timestamp);
    if (memo.eventEndTime) {
        text += QStringLiteral(" – ") + MemoSummary::hourMinute(*memo.eventEndTime);
    }
    return text;
}

// The text cut to `maxLines` lines of `width` pixels, the last ending in an ellipsis
// when text remains.
QString elideLines(const QString &text, const QFont &font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    QStringList out;
    const QStringList paragraphs = text.split(u'\n');
    // Each paragraph gets its own layout, while `out` counts lines across all of them, so the
    // limit holds for the whole text.
    for (qsizetype p = 0; p < paragraphs.size() && out.size() < maxLines; ++p) {
        QTextLayout layout(paragraphs[p], font);
        layout.beginLayout();
        while (out.size() < maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // The line has no break, and so no usable length, until its width is set; textLength()
            // must be read after this.
            line.setLineWidth(width);
            const bool last = out.size() == maxLines - 1;
            const QString rest = paragraphs[p].mid(line.textStart());
            if (last) {
                // Text remains if this paragraph goes on past the line or another paragraph
                // follows. With two lines allowed, "a\nb\nc" gives "a" and "b…", although "b"
                // itself would have fitted.
                const bool more = line.textStart() + line.textLength() < paragraphs[p].size() ||
                                  p + 1 < paragraphs.size();
                // The ellipsis is added before eliding so that it appears even when the rest fits
                // the width; if it does not fit, elidedText() cuts the text and puts its own at
                // the end.
                out << (more ? metrics.elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width)
                             : rest);
            } else {
                out << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
            }
        }
        layout.endLayout();
        if (paragraphs[p].isEmpty() && out.size() < maxLines) {
            out << QString();
        }
    }
    return out.join(u'\n');
}

}  // namespace

MemoPreviewContent::MemoPreviewContent(const Memo &memo, Style style, int maxWidth, QWidget *parent)
    : QWidget(parent) {
    // The colours are read once and drawn into the icon pixmaps, so icons already made do not
    // follow a later palette change.
    const QColor color = palette().color(QPalette::WindowText);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    setMaximumWidth(maxWidth);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    if (style == Style::dialog) {
        const LineIcons::Kind kind = memo.isEvent()      ? LineIcons::Kind::event
                                     : memo.isMarkdown() ? LineIcons::Kind::document
                                                         : LineIcons::Kind::note;
        header->addWidget(iconLabel(kind, color, this));
    }
    // In the dialog a memo that is not an event shows its start time alone, even if an end time is
    // set. Events, and any memo on the hover card, go through timeText(), which adds the end when
    // there is one.
    const QString time = style == Style::dialog && !memo.isEvent()
                             ? MemoSummary::hourMinute(memo.timestamp)
                             : timeText(memo);
    QLabel *timeLabel = textLabel(time, this, 9);
    timeLabel->setObjectName(QStringLiteral("previewTime"));
    header->addWidget(timeLabel);
    const bool hasLocation = memo.eventLocation && !memo.eventLocation->isEmpty();
    // In the dialog a location appears for events only; the hover card shows it for any memo that
    // has one.
    if (hasLocation && style == Style::dialog && memo.isEvent()) {
        header->addSpacing(6);
        header->addWidget(iconLabel(LineIcons::Kind::pin, secondary, this));
        // The label is created empty so that the text can be elided with the metrics of the font
        // it will really use. The title and excerpt below are made the same way.
        QLabel *location = textLabel(QString(), this, 9);
        // Half the width is the limit here because the location shares its row with the kind icon
        // and the time.
        location->setText(
            location->fontMetrics().elidedText(*memo.eventLocation, Qt::ElideRight, maxWidth / 2));
        header->addWidget(location);
    }
    header->addStretch();
    column->addLayout(header);

    if (hasLocation && style == Style::hoverCard) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(iconLabel(LineIcons::Kind::pin, secondary, this));
        QLabel *location = textLabel(QString(), this, 9);
        // The icon and the row's spacing of 4 come off the width: 300 leaves 300 - 14 - 4 = 282
        // for the text.
        location->setText(location->fontMetrics().elidedText(*memo.eventLocation, Qt::ElideRight,
                                                             maxWidth - kIconSize - 4));
        row->addWidget(location, 1);
        column->addLayout(row);
    }

    QString title = MemoSummary::title(memo);
    if (title.isEmpty() && style == Style::dialog && memo.isMarkdown()) {
        title = AppLocalizations::current().timelineMarkdownMemo();
    }
    if (!title.isEmpty()) {
        QLabel *titleLabel = textLabel(QString(), this, style == Style::dialog ? 12 : 10, true);
        titleLabel->setObjectName(QStringLiteral("previewTitle"));
        titleLabel->setText(titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, maxWidth));
        column->addWidget(titleLabel);
    }
    const QString excerpt = MemoSummary::excerpt(memo);
    if (!excerpt.isEmpty()) {
        QLabel *excerptLabel = textLabel(QString(), this, 9);
        excerptLabel->setObjectName(QStringLiteral("previewExcerpt"));
        // The line breaks are already in the string, and the label does not wrap by itself, so
        // exactly the lines computed here are shown.
        excerptLabel->setText(elideLines(excerpt, excerptLabel->font(), maxWidth, 2));
        column->addWidget(excerptLabel);
    }
    if (memo.hasMedia()) {
        auto *icons = new QHBoxLayout;
        icons->setSpacing(6);
        // One icon stands for a kind, not for a file: three images and one document give two
        // icons, in the order of this table.
        const std::pair<bool, LineIcons::Kind> kinds[] = {
            {!memo.imagePaths.isEmpty(), LineIcons::Kind::image},
            {!memo.videoPaths.isEmpty(), LineIcons::Kind::video},
            {!memo.audioPaths.isEmpty(), LineIcons::Kind::microphone},
            {!memo.filePaths.isEmpty(), LineIcons::Kind::file}};
        for (const auto &[present, kind] : kinds) {
            if (present) {
                icons->addWidget(iconLabel(kind, secondary, this));
            }
        }
        // Takes up the spare width, so the icons stay together at the start of the row.
        icons->addStretch();
        column->addLayout(icons);
    }
}
