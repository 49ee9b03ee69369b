#pragma once

#include <QDialog>

// "Open Source Licenses": the libraries Tarno ships with, each with its license and
// copyright holder, shown inside the window.
class LicensesDialog : public QDialog {
    Q_OBJECT

public:
    struct Library {
        const char *name;
        const char *license;
        const char *holder;
    };
    static const QList<Library> &libraries();

    explicit LicensesDialog(QWidget *parent = nullptr);
};
