#pragma once

class QColor;
class QTreeView;

// The width of a grid line, which every cell gives up on its right and bottom edges.
inline constexpr int kGridLineWidth = 1;

// Grid lines between the cells of a report-style list, drawn by its item delegate over what the
// style draws. (An item style sheet would draw the lines too, but without a rule of its own for
// the selected state it drops the selection's colours and shows a selected row blank.) The
// selected rows keep their colours when the window is not the active one.
void ShowGridLines(QTreeView* view, const QColor& lineColour);
