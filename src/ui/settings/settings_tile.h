#pragma once

#include "ui/common/line_icons.h"

#include <QPushButton>

class QLabel;

// A list row of the settings panels: leading icon, title, optional subtitle and a
// trailing chevron. The whole row is the button.
class SettingsTile : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 22;

    SettingsTile(LineIcons::Kind icon, const QString &title, const QString &subtitle = {},
                 QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};
