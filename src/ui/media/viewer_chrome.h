#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QMenu;
class QToolButton;
class QWidget;

// The buttons every viewer's top bar shares.
namespace ViewerChrome {

QToolButton *closeButton(QWidget *parent, const QColor &color);
// A vertical-dots button whose menu holds "Download"; `download` runs on it.
QToolButton *downloadMenuButton(QWidget *parent, const QColor &color,
                                std::function<void()> download);

}  // namespace ViewerChrome
