#pragma once
#include <QtGlobal>

// The clocks the lobby windows read: wall-clock seconds for the delete queue and a
// millisecond tick for redraw intervals. Tests put a manual clock behind both.
class CClock {
public:
    // Milliseconds since the epoch by default; a source replaces it (null restores).
    using Source = qint64 (*)();
    static void SetSource(Source pfnSource);

    static qint64 Seconds();
    static qint64 TickMs();

private:
    static Source s_pfnSource;
};
