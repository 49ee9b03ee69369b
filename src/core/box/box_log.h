#pragma once

#include <QLoggingCategory>

// Diagnostics of the box store; every line begins with "[BoxStore] ".
Q_DECLARE_LOGGING_CATEGORY(lcBoxStore)
