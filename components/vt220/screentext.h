// The screen as text, and the mouse selection on it. Plain functions of a screen the caller holds
// (under the feed's lock, through current()), so they nest freely and take no lock themselves.
// Text rows are the screen's rows without trailing blanks, joined with '\n'; offsets count the
// characters (UTF-16 units) of that text. A wide character is in the text once, a combining mark
// after its character. Rows below 0 are history, as the screen numbers them.
#pragma once

#include "components/vt220/emulator/screen.h"

#include <QPoint>
#include <QString>
#include <optional>

namespace tidewire::vt220 {

struct CellPos {
    int row = 0;  // screen row; negative rows are history
    int col = 0;
    bool operator==(const CellPos&) const = default;
};

// The cells between an anchor and an extent, in reading order, both ends included. Empty until a
// press, and while the extent is the anchor.
class Selection {
public:
    void start(CellPos at) { m_anchor = at, m_extent = at; }
    void extend(CellPos to) { m_extent = to; }
    bool empty() const { return !m_anchor || *m_anchor == m_extent; }
    bool contains(int row, int col) const;
    int firstRow() const;
    int lastRow() const;

private:
    std::optional<CellPos> m_anchor;
    CellPos m_extent;
};

// One cell's part of the text: its character and combining marks; nothing for the right half of a
// wide character.
QString cellText(const vt::Screen& screen, int row, int col);
QString rowText(const vt::Screen& screen, int row);
QString screenText(const vt::Screen& screen);
// The history, oldest line first, then the screen's rows: every line the scroll bar reaches.
QString historyText(const vt::Screen& screen);
// The offset of a cell, clamped to the screen and to the end of its row's text.
int offsetOfCell(const vt::Screen& screen, int row, int col);
// The cell at an offset: x column, y row.
QPoint cellOfOffset(const vt::Screen& screen, int offset);
// The selected cells, each row without trailing blanks, rows joined with '\n'.
QString selectedText(const vt::Screen& screen, const Selection& selection);

}  // namespace tidewire::vt220
