/*
 * Turns a push button into a row with an icon, a title over a subtitle, and a chevron. The texts
 * sit in child labels in a layout, not in the button's own text, so the accessible name and both
 * size hints have to be supplied separately.
 */
#include "ui/settings/settings_tile.h"

#include "ui/common/line_icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace {
constexpr int kChevronSize = 16;
}  // namespace

SettingsTile::SettingsTile(LineIcons::Kind icon, const QString &title, const QString &subtitle,
                           QWidget *parent)
    : QPushButton(parent),
      m_title(new QLabel(title, this)),
      m_subtitle(new QLabel(subtitle, this)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    const QColor ink = palette().color(QPalette::WindowText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(14);
    auto *leading = new LineIconLabel(icon, kIconSize, ink, this);
    row->addWidget(leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_subtitle->setWordWrap(true);
    // An empty subtitle is hidden so that the layout reserves no line for it and the title stands
    // alone.
    m_subtitle->setVisible(!subtitle.isEmpty());
    QFont small = m_subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_subtitle->setFont(small);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    auto *chevron = new LineIconLabel(LineIcons::Kind::chevronRight, kChevronSize,
                                      palette().color(QPalette::PlaceholderText), this);
    row->addWidget(chevron);
}

QString SettingsTile::title() const {
    return m_title->text();
}

QString SettingsTile::subtitle() const {
    return m_subtitle->text();
}

// QPushButton computes its hint from its own text and icon, both unset here, so the layout's size
// is used to make room for the labels.
QSize SettingsTile::sizeHint() const {
    return layout()->sizeHint();
}

QSize SettingsTile::minimumSizeHint() const {
    return layout()->minimumSize();
}
