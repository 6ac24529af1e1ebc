/*
 * Both clocks read one source; the seconds are its milliseconds divided by 1000, truncated.
 */
#include "CClock.h"
#include <QDateTime>

CClock::Source CClock::s_pfnSource = nullptr;

void CClock::SetSource(Source pfnSource)
{
    s_pfnSource = pfnSource;
}

qint64 CClock::Seconds()
{
    return TickMs() / 1000;
}

qint64 CClock::TickMs()
{
    return s_pfnSource ? s_pfnSource() : QDateTime::currentMSecsSinceEpoch();
}
