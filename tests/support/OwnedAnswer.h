#pragma once
#include <QTimer>
#include <utility>

// An answer to a dialog, box or menu that the code under test is about to open, run once the
// event loop turns. Owned by the test function: when nothing comes to answer, it dies with the
// test instead of running in a later one against locals long gone.
class COwnedAnswer : public QTimer
{
public:
    // UntilStopped asks again at every turn until the answer stops it: for what opens later.
    enum EWhen { Once, UntilStopped };

    template <typename Functor>
    COwnedAnswer(const QObject* pContext, Functor&& fn, EWhen eWhen = Once)
    {
        setSingleShot(eWhen == Once);
        callOnTimeout(pContext, std::forward<Functor>(fn));
        start(0);
    }
};
