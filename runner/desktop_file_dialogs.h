/*
 * Declares the widget-based implementation of the FileDialogs interface; it holds nothing but a
 * pointer to the parent window.
 */
#pragma once

#include "core/platform/file_dialogs.h"

class QWidget;

// Qt's file dialogs, parented to the main window.
class DesktopFileDialogs : public FileDialogs {
public:
    explicit DesktopFileDialogs(QWidget *window) : m_window(window) {}
    QFuture<QList<PickedFile>> pickFiles(bool multiple, const QStringList &nameFilters) override;
    QFuture<std::optional<QString>> saveFile(const QString &suggestedName) override;

private:
    // Not owned; the window must outlive the calls that use it as parent.
    QWidget *m_window;
};
