#pragma once

class QAbstractItemView;

// However narrow its window is made, a list shows every column's title whole and its
// rows without a scroll bar across. A column that stretches as the last one never gets
// narrower than it was when it began to stretch, so it begins at its title's width; the
// other columns are widened to hold their titles where they do not. The list is then
// never narrower than its columns, or than iLeastRow where a row needs more, beside its
// frame and its scroll bar down.
void KeepColumnsAcross(QAbstractItemView* pList, int iLeastRow = 0);
