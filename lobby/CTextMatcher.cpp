/*
 * Turns the pattern list into a dense table of states by character class. Each distinct pattern
 * character gets a class, ASCII through a flat array and the rest through a sorted array. The
 * patterns then form a trie, and a breadth-first pass fills every missing edge from the failure
 * state, so a search makes exactly one lookup per character.
 */
#include "CTextMatcher.h"
#include <QHash>
#include <algorithm>

int CTextMatcher::WideClass(char16_t c) const
{
    const auto it = std::lower_bound(m_aWideChars.cbegin(), m_aWideChars.cend(), c);
    if (it == m_aWideChars.cend() || *it != c)
        return 0;
    return m_aWideClasses[int(it - m_aWideChars.cbegin())];
}

void CTextMatcher::Build(const QList<QString>& aPatterns)
{
    // Character classes: 0 for every character no pattern holds.
    std::fill(std::begin(m_aAscii), std::end(m_aAscii), quint16(0));
    m_aWideChars.clear();
    m_aWideClasses.clear();
    QHash<char16_t, quint16> wide;
    // Class 0 is kept for characters outside every pattern, so numbering starts at 1.
    m_nClasses = 1;
    for (const QString& sPattern : aPatterns) {
        for (QChar ch : sPattern) {
            const char16_t c = ch.unicode();
            if (c < 128) {
                if (!m_aAscii[c])
                    m_aAscii[c] = quint16(m_nClasses++);
            } else if (!wide.contains(c)) {
                wide.insert(c, quint16(m_nClasses++));
            }
        }
    }
    m_aWideChars = QVector<char16_t>(wide.keyBegin(), wide.keyEnd());
    std::sort(m_aWideChars.begin(), m_aWideChars.end());
    for (char16_t c : m_aWideChars)
        m_aWideClasses.append(wide.value(c));

    // Trie.
    m_aDelta = QVector<int>(m_nClasses, -1);
    m_aOut = QVector<int>(1, -1);
    m_aLength.clear();
    for (int i = 0; i < aPatterns.size(); ++i) {
        const QString& sPattern = aPatterns[i];
        // The length is appended even for an empty pattern, so that ids stay list indexes.
        m_aLength.append(int(sPattern.size()));
        if (sPattern.isEmpty())
            continue;
        int iState = 0;
        for (QChar ch : sPattern) {
            const char16_t c = ch.unicode();
            const int iClass = c < 128 ? m_aAscii[c] : WideClass(c);
            int& iNext = m_aDelta[iState * m_nClasses + iClass];
            if (iNext < 0) {
                iNext = int(m_aOut.size());
                m_aOut.append(-1);
                m_aDelta.resize(m_aDelta.size() + m_nClasses, -1);
            }
            // Read again from the table: the resize above may have moved its storage, and iNext
            // referred into it.
            iState = m_aDelta[iState * m_nClasses + iClass];
        }
        m_aOut[iState] = i;
    }

    // Failure links, breadth first, folded into a complete transition table.
    const int nStates = int(m_aOut.size());
    QVector<int> aFail(nStates, 0);
    m_aOutLink = QVector<int>(nStates, -1);
    QVector<int> aQueue;
    aQueue.reserve(nStates);
    // The root's missing edges loop back to the root; its children fail to the root and seed the
    // queue.
    for (int k = 0; k < m_nClasses; ++k) {
        int& iNext = m_aDelta[k];
        if (iNext < 0) {
            iNext = 0;
        } else {
            aFail[iNext] = 0;
            aQueue.append(iNext);
        }
    }
    for (int iHead = 0; iHead < aQueue.size(); ++iHead) {
        const int iState = aQueue[iHead];
        const int iFail = aFail[iState];
        // The failure state itself if it ends a pattern, else its own link, already set because it
        // is shallower.
        m_aOutLink[iState] = m_aOut[iFail] >= 0 ? iFail : m_aOutLink[iFail];
        for (int k = 0; k < m_nClasses; ++k) {
            int& iNext = m_aDelta[iState * m_nClasses + k];
            if (iNext < 0) {
                // A missing edge copies the failure state's entry, already complete because that
                // shallower state came off the queue earlier.
                iNext = m_aDelta[iFail * m_nClasses + k];
            } else {
                // A child fails to where the parent's failure state goes on the same class.
                aFail[iNext] = m_aDelta[iFail * m_nClasses + k];
                aQueue.append(iNext);
            }
        }
    }
}
