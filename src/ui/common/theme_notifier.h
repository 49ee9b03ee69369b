#pragma once

#include <QObject>
#include <QString>

enum class ThemeMode { light, dark, system };

class AppSettings;

// The theme mode in force; the application rebuilds its look when it changes.
class ThemeNotifier : public QObject {
    Q_OBJECT

public:
    ThemeMode value() const { return m_value; }
    void setValue(ThemeMode mode);

    // Whether the platform reports a dark appearance; followed in System mode.
    bool platformDark() const { return m_platformDark; }
    void setPlatformDark(bool dark);

    static ThemeMode fromText(const QString &text);  // "light", "dark", anything else System
    static QString toText(ThemeMode mode);

Q_SIGNALS:
    void changed();

private:
    ThemeMode m_value = ThemeMode::system;
    bool m_platformDark = false;
};

ThemeNotifier &themeNotifier();

// True in Dark mode, or in System mode while the platform appearance is dark.
bool isDarkMode();
// Switches the look and stores the new mode ("light" or "dark") in `settings` without
// awaiting it.
void toggleTheme(AppSettings &settings);
