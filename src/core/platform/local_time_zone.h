#pragma once

// The process's local time zone as the C library reads it.
class LocalTimeZone {
public:
    // Without TZ the GNU C library looks at /etc/localtime again on every local-time
    // conversion: a file system call per memo date when a day index is built or a peer
    // sends thousands of memos. Naming the file once makes it read once; a time zone
    // changed while the program runs is then followed after a restart. Call first thing
    // in main(), before any thread starts; a TZ already set is left alone.
    static void readOnce();
};
