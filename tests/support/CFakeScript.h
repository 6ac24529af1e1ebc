#pragma once
// Events a scripted fake delivers inside its next Poll, in the order they were queued,
// and the token that tells a delivery that its connection was released meanwhile.
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

template <class GUI>
class CFakeScript {
public:
    typedef std::function<void(GUI*)> Step;

    void Queue(Step step) { m_aSteps << std::move(step); }
    qsizetype Pending() const { return m_aSteps.size(); }

    // What was queued before the call; steps queued by a step wait for the next Poll.
    // A step that releases the owner ends the delivery: the rest is dropped with it.
    void Deliver(GUI* pGUI, const std::weak_ptr<int>& alive)
    {
        const QList<Step> aSteps = std::exchange(m_aSteps, {});
        for (const Step& step : aSteps) {
            step(pGUI);
            if (alive.expired())
                return;
        }
    }

private:
    QList<Step> m_aSteps;
};

// Lives exactly as long as the fake that holds it.
typedef std::shared_ptr<int> FakeAlive;
inline FakeAlive MakeFakeAlive() { return std::make_shared<int>(0); }

// What every scripted fake has: each call it took, as one line in order, copied into the
// journal of the fake that made it, so that the order across fakes can be checked too.
class CFakeRecorder {
public:
    QStringList m_aCalls;

protected:
    explicit CFakeRecorder(QStringList* pJournal) : m_pJournal(pJournal) {}
    void Record(const QString& sLine)
    {
        m_aCalls << sLine;
        if (m_pJournal)
            *m_pJournal << sLine;
    }

    QStringList* m_pJournal;
    FakeAlive m_pAlive = MakeFakeAlive();
};
