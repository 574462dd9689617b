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

QString rowText(const vt::Screen& screen, int row)
{
    QString line;
    line.reserve(screen.cols());
    for (int col = 0; col < screen.cols(); ++col) {
        const char32_t ch = screen.cell(row, col).ch;
        line += ch == 0 ? QString(QLatin1Char(' ')) : QString::fromUcs4(&ch, 1);
    }
    chopBlanks(line);
    return line;
}

QString screenText(const vt::Screen& screen)
{
    QStringList rows;
    for (int row = 0; row < screen.rows(); ++row)
        rows << rowText(screen, row);
    return rows.join(QLatin1Char('\n'));
}

int offsetOfCell(const vt::Screen& screen, int row, int col)
{
    row = std::clamp(row, 0, screen.rows() - 1);
    int offset = 0;
    for (int r = 0; r < row; ++r)
        offset += static_cast<int>(rowText(screen, r).size()) + 1;
    return offset + std::clamp(col, 0, static_cast<int>(rowText(screen, row).size()));
}

QPoint cellOfOffset(const vt::Screen& screen, int offset)
{
    const int rows = screen.rows();
    for (int row = 0; row < rows; ++row) {
        const int length = static_cast<int>(rowText(screen, row).size());
        if (offset <= length || row == rows - 1)
            return {std::clamp(offset, 0, length), row};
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
            if (selection.contains(row, col)) {
                const char32_t ch = screen.cell(row, col).ch;
                line += QString::fromUcs4(&ch, 1);
            }
        chopBlanks(line);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tidewire::vt220
