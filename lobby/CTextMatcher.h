#pragma once
#include <QList>
#include <QString>
#include <QVector>

// Finds many patterns in one pass over a text (Aho-Corasick as a dense automaton).
// The chat pipeline looks for every smiley code and every listed word in each line;
// one pass per line instead of one search per code or word keeps long lists cheap.
class CTextMatcher {
public:
    // Pattern ids are the list indexes. Empty patterns are left out; of equal
    // patterns the last one keeps the id.
    void Build(const QList<QString>& aPatterns);
    bool IsEmpty() const { return m_aOut.size() <= 1; }

    static int Root() { return 0; }
    int Step(int iState, char16_t c) const
    {
        return m_aDelta[iState * m_nClasses + (c < 128 ? m_aAscii[c] : WideClass(c))];
    }
    // The pattern that ends in the state, or -1; then the next state of the
    // failure chain that ends a pattern, or -1.
    int Output(int iState) const { return m_aOut[iState]; }
    int NextOutput(int iState) const { return m_aOutLink[iState]; }
    int PatternLength(int iId) const { return m_aLength[iId]; }

private:
    int WideClass(char16_t c) const;

    int m_nClasses = 1;
    quint16 m_aAscii[128] = {};
    QVector<char16_t> m_aWideChars; // sorted; their classes in m_aWideClasses
    QVector<quint16> m_aWideClasses;
    QVector<int> m_aDelta;
    QVector<int> m_aOut;
    QVector<int> m_aOutLink;
    QVector<int> m_aLength;
};
