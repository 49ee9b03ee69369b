/*
 * Renders a fixed table of libraries as one HTML text in a scrollable browser, under an
 * introduction and above a close button. libraries() holds the table, and the constructor turns
 * each entry into a paragraph.
 */
#include "ui/settings/licenses_dialog.h"

#include "core/l10n/app_localizations.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
constexpr QSize kSize(460, 520);
}  // namespace

const QList<LicensesDialog::Library> &LicensesDialog::libraries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries hold plain pointers, so their strings must live as long; literals do.
    static const QList<Library> list = {
        {"Qt 6", "GNU Lesser General Public License v3.0",
         "The Qt Company Ltd. and other contributors"},
        {"QtKeychain", "BSD 3-Clause License", "Frank Osterfeld and contributors"},
        {"OpenSSL 3", "Apache License 2.0", "The OpenSSL Project Authors"},
        {"cmark-gfm", "BSD 2-Clause License", "John MacFarlane, GitHub, Inc. and contributors"},
        {"Tailscale", "BSD 3-Clause License", "Tailscale Inc. and AUTHORS"},
    };
    return list;
}

LicensesDialog::LicensesDialog(QWidget *parent) : QDialog(parent) {
    const AppLocalizations &texts = AppLocalizations::current();
    setObjectName(QStringLiteral("licensesDialog"));
    setWindowTitle(texts.settingsLicenses());
    resize(kSize);
    auto *column = new QVBoxLayout(this);
    auto *intro = new QLabel(texts.settingsLicensesIntro(), this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    QString html;
    for (const Library &library : libraries()) {
        // Passing all three values to one arg() call fills the places in a single pass, so a "%2"
        // inside a name would not be replaced. Escaping keeps characters such as "&" from being
        // read as markup.
        html += QStringLiteral("<p><b>%1</b><br>%2<br><small>© %3</small></p>")
                    .arg(QString::fromUtf8(library.name).toHtmlEscaped(),
                         QString::fromUtf8(library.license).toHtmlEscaped(),
                         QString::fromUtf8(library.holder).toHtmlEscaped());
    }
    auto *text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("licensesText"));
    // A clicked link would otherwise make the browser load its target in place of this text.
    text->setOpenLinks(false);
    text->setHtml(html);
    column->addWidget(text, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(texts.settingsClose(), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}
