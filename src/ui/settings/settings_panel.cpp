/*
 * Keeps a column of rows inside a scroll area and replaces them as a whole. rebuild() empties the
 * column, calls the subclass's build(), which appends rows through the add functions, and then
 * restores the scroll position. Language and palette changes lead to it through later().
 */
#include "ui/settings/settings_panel.h"

#include "ui/settings/settings_tile.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 16;
constexpr int kHeaderTopGap = 12;
}  // namespace

SettingsPanel::SettingsPanel(QWidget *parent)
    : QScrollArea(parent), m_content(new QWidget), m_column(new QVBoxLayout(m_content)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_column->setSpacing(4);
    setWidget(m_content);
}

void SettingsPanel::rebuild() {
    // A rebuild requested while build() is running is dropped, so the column is never emptied
    // halfway through being filled.
    if (m_building) {
        return;
    }
    m_building = true;
    const int scrolled = verticalScrollBar()->value();
    // takeAt() hands over the layout item, which must be deleted here. A stretch has no widget,
    // and a kept widget loses only its item and remains a child of m_content.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && !m_kept.contains(widget)) {
            // Detached at once so that nothing finds it any more; deleted once the
            // event that asked for the rebuild (maybe its own click) is over.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    build();
    m_column->addStretch(1);
    m_content->adjustSize();
    // Set after adjustSize(), because the bar limits a value to its current range and the new rows
    // decide that range.
    verticalScrollBar()->setValue(scrolled);
    m_building = false;
}

QLabel *SettingsPanel::addHeader(const QString &text) {
    auto *header = new QLabel(text, m_content);
    header->setObjectName(QStringLiteral("sectionHeader"));
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    header->setFont(font);
    header->setForegroundRole(QPalette::PlaceholderText);
    // The gap above separates groups, so the first row gets 0 and later headers get kHeaderTopGap.
    header->setContentsMargins(4, m_column->count() == 0 ? 0 : kHeaderTopGap, 4, 4);
    m_column->addWidget(header);
    return header;
}

SettingsTile *SettingsPanel::addTile(const QString &objectName, LineIcons::Kind icon,
                                     const QString &title, const QString &subtitle,
                                     std::function<void()> onClick) {
    auto *tile = new SettingsTile(icon, title, subtitle, m_content);
    tile->setObjectName(objectName);
    connect(tile, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    m_column->addWidget(tile);
    return tile;
}

QVBoxLayout *SettingsPanel::addCard(const QString &objectName) {
    auto *card = new QFrame(m_content);
    card->setObjectName(objectName);
    const QColor line = palette().color(QPalette::Mid);
    // The #name selector limits the border to the card, so the rows inside do not inherit it.
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }")
                            .arg(objectName, line.name()));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(14, 10, 14, 10);
    m_column->addWidget(card);
    return rows;
}

void SettingsPanel::addWidget(QWidget *widget, Qt::Alignment alignment) {
    widget->setParent(m_content);
    m_column->addWidget(widget, 0, alignment);
    // setParent() hides a widget that gets a new parent, so it has to be shown again.
    widget->show();
}

void SettingsPanel::later(std::function<void()> action) {
    QTimer::singleShot(0, this, std::move(action));
}

void SettingsPanel::changeEvent(QEvent *event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        later([this] { rebuild(); });
    }
}
