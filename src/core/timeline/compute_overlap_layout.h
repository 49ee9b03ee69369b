#pragma once

#include "core/timeline/event_layout.h"

#include <QList>

// Lays out the day's timed events side by side where they overlap. Sorts `layouts` by
// start minute (stable, so equal starts keep their incoming order), splits them into
// overlap groups (an event joins the group when it starts strictly before the latest
// end seen in the group, so touching events stay apart), gives each event the lowest
// column whose previous event has ended by its start, and sets every event's column
// count to the number of columns its group needed.
void computeOverlapLayout(QList<EventLayout> &layouts);
