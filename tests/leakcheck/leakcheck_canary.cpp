// Leaks one object on purpose; LeakSanitizer must say so.
#include <QObject>

int main()
{
    // Through a volatile slot, so no copy of the address stays in a register.
    QObject* volatile pLost = new QObject;
    pLost = nullptr;
    return pLost ? 1 : 0;
}
