// A piece of a run: part of a word's bytes, drawn in the word's style,
// standing in the line where layout puts it. Internal; not installed.
#pragma once

#include "Msg.h"

// `length` bytes of `source`'s run from `textStart`, in a box at (x, y) of
// cx by cy.
inline cMsgItem PieceOf(const cMsgItem& source, int x, int y, int cx, int cy, int textStart, int length) {
    cMsgItem piece;
    piece.kind = ItemKind::Piece;
    piece.x = x;
    piece.y = y;
    piece.cx = cx;
    piece.cy = cy;
    // The run and its source are the same bytes.
    piece.textStart = textStart;
    piece.textLength = length;
    piece.color = source.color;
    piece.colorDepth = source.colorDepth;
    piece.bold = source.bold;
    piece.italic = source.italic;
    piece.underline = source.underline;
    return piece;
}
