// The screen's rows as text, offsets into that text, and the selected text.
#include "components/vt220/screentext.h"

#include <QStringList>

#include <algorithm>

namespace tidewire::vt220 {

namespace {

void chopBlanks(QString& line)
{
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
}

}  // namespace

bool Selection::contains(int row, int col) const
{
    if (empty())
        return false;
    CellPos a = *m_anchor, b = m_extent;
    if (b.row < a.row || (b.row == a.row && b.col < a.col))
        std::swap(a, b);
    if (row < a.row || row > b.row)
        return false;
    return (row > a.row || col >= a.col) && (row < b.row || col <= b.col);
}

int Selection::firstRow() const { return m_anchor ? std::min(m_anchor->row, m_extent.row) : 0; }

int Selection::lastRow() const { return m_anchor ? std::max(m_anchor->row, m_extent.row) : -1; }

QString cellText(const vt::Screen& screen, int row, int col)
{
    const vt::LineView line = screen.line(row);
    const vt::Cell& cell = line[col];
    if (cell.width == vt::CellWidth::WideTail)
        return {};
    const char32_t ch = cell.ch == 0 ? U' ' : cell.ch;
    QString text = QString::fromUcs4(&ch, 1);
    const std::u32string_view marks = line.marks(col);
    if (!marks.empty())
        text += QString::fromUcs4(marks.data(), qsizetype(marks.size()));
    return text;
}

QString rowText(const vt::Screen& screen, int row)
{
    QString line;
    line.reserve(screen.cols());
    for (int col = 0; col < screen.cols(); ++col)
        line += cellText(screen, row, col);
    chopBlanks(line);
    return line;
}

namespace {

QString rowsText(const vt::Screen& screen, int first)
{
    QStringList rows;
    for (int row = first; row < screen.rows(); ++row)
        rows << rowText(screen, row);
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

QString screenText(const vt::Screen& screen) { return rowsText(screen, 0); }

QString historyText(const vt::Screen& screen) { return rowsText(screen, -screen.historySize()); }

int offsetOfCell(const vt::Screen& screen, int row, int col)
{
    row = std::clamp(row, 0, screen.rows() - 1);
    int offset = 0;
    for (int r = 0; r < row; ++r)
        offset += static_cast<int>(rowText(screen, r).size()) + 1;
    int within = 0;
    for (int c = 0; c < std::min(col, screen.cols()); ++c)
        within += static_cast<int>(cellText(screen, row, c).size());
    return offset + std::min(within, static_cast<int>(rowText(screen, row).size()));
}

QPoint cellOfOffset(const vt::Screen& screen, int offset)
{
    const int rows = screen.rows();
    for (int row = 0; row < rows; ++row) {
        const int length = static_cast<int>(rowText(screen, row).size());
        if (offset <= length || row == rows - 1) {
            offset = std::clamp(offset, 0, length);
            // The cell whose text holds the offset (past the text: the cell after it).
            int col = 0;
            for (int at = 0; col < screen.cols(); ++col) {
                const int size = static_cast<int>(cellText(screen, row, col).size());
                if (at + size > offset)
                    break;
                at += size;
            }
            return {col, row};
        }
        offset -= length + 1;
    }
    return {};
}

QString selectedText(const vt::Screen& screen, const Selection& selection)
{
    if (selection.empty())
        return {};
    QStringList lines;
    for (int row = selection.firstRow(); row <= selection.lastRow(); ++row) {
        QString line;
        for (int col = 0; col < screen.cols(); ++col)
            if (selection.contains(row, col))
                line += cellText(screen, row, col);
        chopBlanks(line);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tidewire::vt220
