#pragma once
#include <QString>
#include <QStringList>
#include <climits>

class QTextCursor;
class QTextDocument;

// The chat pipeline's images ("<img src="path">") travel through the HTML import as one
// private-use mark each and are put in afterwards in one edit: the import places images
// one by one at a cost that grows with the square of their number, which a line of a
// few hundred smileys turns into a visible stall. Chat lines and news items both go
// this way.
namespace ChatImages {

// The HTML with each of the pipeline's image tags replaced by a mark; the images'
// paths, unescaped, in order. Other image tags are left to the import.
QString Mark(const QString& sHtml, QStringList& aPaths);

// Replaces the marks between iStart and iEnd by the images, each with the character
// format its mark had (colour, link), as the import would have given it. False, and
// nothing changed, when the marks do not match the images.
bool Place(QTextDocument* pDoc, int iStart, const QStringList& aPaths, int iEnd = INT_MAX);

// Inserts HTML at the cursor as QTextCursor::insertHtml would, images put in after the
// import, all in one edit; the cursor ends after the new text.
void InsertHtml(QTextCursor& cursor, const QString& sHtml);

} // namespace ChatImages
