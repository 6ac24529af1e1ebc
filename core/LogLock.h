#pragma once

class QSemaphore;

// The lock that serialises the log: one count, unnamed.
QSemaphore* CreateLogLock();
void WaitLogLock(QSemaphore* pLock);
void ReleaseLogLock(QSemaphore* pLock);
void CloseLogLock(QSemaphore* pLock);
