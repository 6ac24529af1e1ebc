#include "CTextMatcher.h"
#include <algorithm>
#include <climits>
#include <numeric>
#include <vector>

namespace {

struct SEdge {
    int iFrom;
    char16_t c;
    int iTo;
};

} // namespace

int CTextMatcher::RareEdge(int iState, char16_t c) const
{
    const auto first = m_aRareChar.cbegin() + m_aRareStart[iState];
    const auto last = m_aRareChar.cbegin() + m_aRareStart[iState + 1];
    const auto it = std::lower_bound(first, last, c);
    return it != last && *it == c ? m_aRareNext[it - m_aRareChar.cbegin()] : -1;
}

// A state's own edge, else its failure's, up to the root: each failure is shallower,
// so a pass over a text takes at most as many of these as it took steps.
int CTextMatcher::RareStep(int iState, char16_t c) const
{
    for (;;) {
        const int iNext = RareEdge(iState, c);
        if (iNext >= 0)
            return iNext;
        if (iState == 0)
            return 0;
        iState = m_aFail[iState];
    }
}

qsizetype CTextMatcher::MemoryBytes() const
{
    return qsizetype(sizeof(*this)) + m_aPages.capacity() * qsizetype(sizeof(quint16))
        + (m_aDelta.capacity() + m_aRareStart.capacity() + m_aRareNext.capacity() + m_aFail.capacity()
           + m_aOut.capacity() + m_aOutLink.capacity() + m_aLength.capacity()) * qsizetype(sizeof(int))
        + m_aRareChar.capacity() * qsizetype(sizeof(char16_t));
}

void CTextMatcher::Build(const QList<QString>& aPatterns, qsizetype nDenseCells)
{
    m_aLength.clear();
    m_aLength.reserve(aPatterns.size());
    std::vector<int> aOrder;
    for (int i = 0; i < int(aPatterns.size()); ++i) {
        m_aLength.append(int(aPatterns[i].size()));
        if (!aPatterns[i].isEmpty())
            aOrder.push_back(i);
    }

    // Trie, patterns in sorted order: each shares with the one before it exactly the
    // states of their common prefix, so no look-up of existing edges is needed.
    std::stable_sort(aOrder.begin(), aOrder.end(), [&](int a, int b) { return aPatterns[a] < aPatterns[b]; });
    std::vector<SEdge> aEdges;
    std::vector<int> aPath{0};
    m_aOut = QVector<int>(1, -1);
    const QString* pPrevious = nullptr;
    for (int i : aOrder) {
        const QString& sPattern = aPatterns[i];
        qsizetype nShared = 0;
        if (pPrevious) {
            const qsizetype n = std::min(pPrevious->size(), sPattern.size());
            while (nShared < n && (*pPrevious)[nShared] == sPattern[nShared])
                ++nShared;
        }
        // States are numbered with int: a list beyond that many characters ends there.
        if (qsizetype(m_aOut.size()) + sPattern.size() - nShared >= qsizetype(INT_MAX))
            break;
        aPath.resize(size_t(nShared) + 1);
        for (qsizetype d = nShared; d < sPattern.size(); ++d) {
            const int iState = int(m_aOut.size());
            m_aOut.append(-1);
            aEdges.push_back(SEdge{aPath.back(), sPattern[d].unicode(), iState});
            aPath.push_back(iState);
        }
        m_aOut[aPath.back()] = std::max(m_aOut[aPath.back()], i);
        pPrevious = &sPattern;
    }
    const int nStates = int(m_aOut.size());

    // Edges by state (a stable counting sort keeps each state's edges in character order).
    std::vector<int> aStart(size_t(nStates) + 1, 0);
    for (const SEdge& e : aEdges)
        ++aStart[size_t(e.iFrom) + 1];
    std::partial_sum(aStart.begin(), aStart.end(), aStart.begin());
    std::vector<SEdge> aByState(aEdges.size());
    {
        std::vector<int> aFill(aStart.begin(), aStart.end() - 1);
        for (const SEdge& e : aEdges)
            aByState[size_t(aFill[size_t(e.iFrom)]++)] = e;
    }
    aEdges = std::vector<SEdge>();

    // The characters with the most edges get the full table, as many as its bound allows.
    std::vector<int> aEdgeCount(65536, 0);
    for (const SEdge& e : aByState)
        ++aEdgeCount[e.c];
    std::vector<char16_t> aChars;
    for (int c = 0; c < 65536; ++c) {
        if (aEdgeCount[size_t(c)])
            aChars.push_back(char16_t(c));
    }
    std::stable_sort(aChars.begin(), aChars.end(),
                     [&](char16_t a, char16_t b) { return aEdgeCount[a] > aEdgeCount[b]; });
    m_nDense = int(std::min<qsizetype>({qsizetype(aChars.size()), nDenseCells / nStates, RARE - 1}));
    std::fill(std::begin(m_aPageOf), std::end(m_aPageOf), quint16(0));
    m_aPages = QVector<quint16>(256, 0);
    for (size_t k = 0; k < aChars.size(); ++k) {
        const char16_t c = aChars[k];
        if (!m_aPageOf[c >> 8]) {
            m_aPageOf[c >> 8] = quint16(m_aPages.size() / 256);
            m_aPages.resize(m_aPages.size() + 256, 0);
        }
        m_aPages[qsizetype(m_aPageOf[c >> 8]) * 256 + (c & 0xff)] = int(k) < m_nDense ? quint16(k + 1) : RARE;
    }
    auto classOf = [this](char16_t c) { return m_aPages[qsizetype(m_aPageOf[c >> 8]) * 256 + (c & 0xff)]; };

    // The full table's own edges, and the rare edges by state.
    m_aDelta = QVector<int>(qsizetype(nStates) * m_nDense, -1);
    m_aRareStart = QVector<int>(nStates + 1, 0);
    m_aRareChar.clear();
    m_aRareNext.clear();
    for (int s = 0; s < nStates; ++s) {
        m_aRareStart[s] = int(m_aRareChar.size());
        for (int k = aStart[size_t(s)]; k < aStart[size_t(s) + 1]; ++k) {
            const SEdge& e = aByState[size_t(k)];
            const quint16 iClass = classOf(e.c);
            if (iClass == RARE) {
                m_aRareChar.append(e.c);
                m_aRareNext.append(e.iTo);
            } else {
                m_aDelta[qsizetype(s) * m_nDense + (iClass - 1)] = e.iTo;
            }
        }
    }
    m_aRareStart[nStates] = int(m_aRareChar.size());

    // Failure links breadth first; the full table's gaps take the failure's entries,
    // which a shallower state has complete by then.
    m_aFail = QVector<int>(nStates, 0);
    m_aOutLink = QVector<int>(nStates, -1);
    std::vector<int> aQueue{0};
    aQueue.reserve(size_t(nStates));
    for (size_t iHead = 0; iHead < aQueue.size(); ++iHead) {
        const int s = aQueue[iHead];
        const int iFail = m_aFail[s];
        if (s != 0)
            m_aOutLink[s] = m_aOut[iFail] >= 0 ? iFail : m_aOutLink[iFail];
        for (int k = aStart[size_t(s)]; k < aStart[size_t(s) + 1]; ++k) {
            const SEdge& e = aByState[size_t(k)];
            const quint16 iClass = classOf(e.c);
            if (s != 0)
                m_aFail[e.iTo] = iClass == RARE ? RareStep(iFail, e.c) : m_aDelta[qsizetype(iFail) * m_nDense + (iClass - 1)];
            aQueue.push_back(e.iTo);
        }
        int* pRow = m_aDelta.data() + qsizetype(s) * m_nDense;
        const int* pFailRow = m_aDelta.constData() + qsizetype(iFail) * m_nDense;
        for (int k = 0; k < m_nDense; ++k) {
            if (pRow[k] < 0)
                pRow[k] = s == 0 ? 0 : pFailRow[k];
        }
    }
}
