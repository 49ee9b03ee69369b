#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

// A file chosen in the platform's picker: its path and its name as the picker reports it.
struct PickedFile {
    QString path;
    QString name;
};

// The platform's open and save dialogs.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Empty when the user cancels. `nameFilters` as in "Images (*.png *.jpg)"; empty means any
    // file.
    virtual QFuture<QList<PickedFile>> pickFiles(bool multiple, const QStringList &nameFilters) = 0;
    // The chosen destination path, or none when cancelled.
    virtual QFuture<std::optional<QString>> saveFile(const QString &suggestedName) = 0;
};
