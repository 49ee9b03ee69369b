#pragma once

#include "ui/common/line_icons.h"

#include <QScrollArea>
#include <QSet>

#include <functional>

class QFrame;
class QLabel;
class QVBoxLayout;
class SettingsTile;

// One section's panel of the settings screen: a scrolling column of headers, tiles and
// cards built from the current settings and texts. It is built again after a change
// and when the language or the look changes; the scroll position stays, and so do
// widgets that keep state of their own (`keep`).
class SettingsPanel : public QScrollArea {
    Q_OBJECT

public:
    void rebuild();

protected:
    explicit SettingsPanel(QWidget *parent);

    // Adds the rows, top to bottom, with the helpers below.
    virtual void build() = 0;

    QLabel *addHeader(const QString &text);
    SettingsTile *addTile(const QString &objectName, LineIcons::Kind icon, const QString &title,
                          const QString &subtitle, std::function<void()> onClick);
    // A rounded box whose layout takes the rows.
    QVBoxLayout *addCard(const QString &objectName);
    void addWidget(QWidget *widget, Qt::Alignment alignment = {});
    // `widget` survives rebuilds; build() adds it again each time.
    void keep(QWidget *widget) { m_kept.insert(widget); }
    // Runs `action` once the current event is over: a tile's handler may rebuild the
    // panel that holds it.
    void later(std::function<void()> action);

    void changeEvent(QEvent *event) override;

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
    QSet<QWidget *> m_kept;
    bool m_building = false;
};
