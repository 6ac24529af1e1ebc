#pragma once

class QHeaderView;

// The width a header section takes to show its title whole in the header's style, font
// and padding (a style sheet's too), with room for the sort mark where it stands now.
int ColumnTitleWidth(const QHeaderView* pHeader, int iSection);
