/*
 * A one-count semaphore serialises log writes: wait before writing, release after, close when
 * done.
 */
#include "LogLock.h"
#include "Assert.h"
#include <QSemaphore>
#include <new>

QSemaphore* CreateLogLock()
{
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) QSemaphore(1);
}

void WaitLogLock(QSemaphore* pLock)
{
    KAVO_ASSERT_AT(pLock != nullptr, 47, "core/Entry");
    pLock->acquire();
}

void ReleaseLogLock(QSemaphore* pLock)
{
    if (pLock)
        pLock->release();
}

void CloseLogLock(QSemaphore* pLock)
{
    delete pLock;
}
