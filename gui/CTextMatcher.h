#pragma once
#include <QList>
#include <QString>
#include <QVector>

// Finds many patterns in one pass over a text (Aho-Corasick). The chat pipeline looks
// for every smiley code and every listed word in each line; one pass per line instead
// of one search per code or word keeps long lists cheap.
//
// The characters that most patterns use get a full transition table (one step is one
// look-up); the table is bounded, so a list in a script of thousands of characters
// keeps the rest as sorted edges and follows failure links for them.
class CTextMatcher {
public:
    // Bound of the full table in cells (states times its characters): 16 MB.
    static constexpr qsizetype DENSE_CELLS = qsizetype(1) << 22;

    // Pattern ids are the list indexes. Empty patterns are left out; of equal
    // patterns the last one keeps the id.
    void Build(const QList<QString>& aPatterns, qsizetype nDenseCells = DENSE_CELLS);
    bool IsEmpty() const { return m_aOut.size() <= 1; }

    static int Root() { return 0; }
    int Step(int iState, char16_t c) const
    {
        const quint16 iClass = m_aPages[qsizetype(m_aPageOf[c >> 8]) * 256 + (c & 0xff)];
        if (iClass == 0)
            return 0; // no pattern holds the character
        if (iClass != RARE)
            return m_aDelta[qsizetype(iState) * m_nDense + (iClass - 1)];
        return RareStep(iState, c);
    }
    // The pattern that ends in the state, or -1; then the next state of the
    // failure chain that ends a pattern, or -1.
    int Output(int iState) const { return m_aOut[iState]; }
    int NextOutput(int iState) const { return m_aOutLink[iState]; }
    int PatternLength(int iId) const { return m_aLength[iId]; }

    int StateCount() const { return int(m_aOut.size()); }
    // What the matcher's tables hold, in bytes.
    qsizetype MemoryBytes() const;

private:
    static constexpr quint16 RARE = 0xffff;
    int RareEdge(int iState, char16_t c) const;
    int RareStep(int iState, char16_t c) const;

    // Character classes in pages of 256: 0 for a character no pattern holds, 1 to
    // m_nDense for those in the full table, RARE for the others. Page 0 of the store
    // is all zeros and stands for every page with no pattern character.
    quint16 m_aPageOf[256] = {};
    QVector<quint16> m_aPages = QVector<quint16>(256, 0);
    int m_nDense = 0;
    QVector<int> m_aDelta;      // states x m_nDense, complete (failures folded in)
    QVector<int> m_aRareStart;  // per state, its first rare edge; one more at the end
    QVector<char16_t> m_aRareChar;
    QVector<int> m_aRareNext;
    QVector<int> m_aFail;
    QVector<int> m_aOut = QVector<int>(1, -1);
    QVector<int> m_aOutLink = QVector<int>(1, -1);
    QVector<int> m_aLength;
};
