#pragma once
#include <QValidator>
#include <type_traits>

class QLineEdit;
class QTextEdit;

// A text box that fills a fixed field of a record takes only what the field keeps: what
// is typed or pasted past it is left out where it came in, and a character is never cut
// in two (a surrogate pair, a letter with its marks, the bytes of one character). What
// the box held stays: a mark that would join its last letter past the end is refused.
class CFieldValidator : public QValidator {
    Q_OBJECT
public:
    enum ECoding { Utf16, Local8Bit };
    // The field's size in its units (UTF-16 units or local 8-bit bytes), its zero among them.
    CFieldValidator(ECoding eCoding, int nFieldSize, QObject* pParent);

    State validate(QString& sText, int& iPos) const override;
    // Cuts the text to what the field keeps: first the new characters before iPos, where
    // new text ends, then what the box held before them, then the end. sHeld is the text
    // before the change.
    void Cut(QString& sText, int& iPos, const QString& sHeld = QString()) const;

    static void Limit(QLineEdit* pEdit, ECoding eCoding, int nFieldSize);
    static void Limit(QTextEdit* pEdit, ECoding eCoding, int nFieldSize);
    // For the field as the record declares it, as in LimitTo<decltype(GameDesc::title)>(pEdit).
    template <typename Field, typename Edit> static void LimitTo(Edit* pEdit)
    {
        using Unit = std::remove_extent_t<Field>;
        static_assert(std::is_same_v<Unit, char16_t> || std::is_same_v<Unit, char>);
        Limit(pEdit, std::is_same_v<Unit, char16_t> ? Utf16 : Local8Bit, int(std::extent_v<Field>));
    }

private:
    int Size(const QString& sText) const;
    QString KeepFront(const QString& sText, int nRoom) const;

    // Where the change to the box's text starts; 0 when sHeld is not the text before it.
    static qsizetype ChangeStart(const QString& sText, int iPos, const QString& sHeld);

    ECoding m_eCoding;
    int m_nCapacity;
    // The box's text before the change being validated.
    QString m_sHeld;
};
