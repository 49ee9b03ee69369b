/*
 * Builds a page with one label that shows the localized application title, centred, bold and at
 * twice the point size it started with.
 */
#include "screens/home_screen.h"

#include "l10n/app_localizations.h"

#include <QLabel>
#include <QVBoxLayout>

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent), m_title(new QLabel(this)) {
    m_title->setText(AppLocalizations::current().appTitle());
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    m_title->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
}
