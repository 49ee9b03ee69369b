#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppSettings;
class AppleSignInService;
class CalendarSession;
class PathService;
class PlatformPlugins;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;
class SecurityService;

// The full-window settings screen: a rail of five sections on the left and the
// selected section's panel on the right. All panels are built at once and kept alive,
// so a panel's state (scroll position, measured sizes) survives switching. The back
// button, Escape and the platform's back actions report `dismissed`.
class OptionsScreen : public QWidget {
    Q_OBJECT

public:
    enum Section { account, sync, media, more, info };
    static constexpr int kSectionCount = 5;
    static constexpr int kRailWidth = 100;

    // `syncPanel` is taken over; without one the sync section shows its title only.
    OptionsScreen(AppSettings &settings, CalendarSession &calendar, AppleSignInService &apple,
                  SecurityService &security, PlatformPlugins &platform, const PathService &tree,
                  QWidget *syncPanel, QWidget *parent = nullptr);

    int currentSection() const;
    void selectSection(int section);
    QWidget *panel(int section) const;
    // "account", "sync", "media", "more" or "info".
    static std::optional<int> sectionNamed(const QString &name);

Q_SIGNALS:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void restyle();

    QToolButton *m_back;
    QLabel *m_title;
    QLabel *m_footer;
    QLabel *m_syncTitle = nullptr;
    QButtonGroup *m_rail;
    QList<QToolButton *> m_entries;
    QStackedWidget *m_panels;
};
