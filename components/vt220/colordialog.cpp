// The colour dialog's layout and its OTHER entries.
#include "components/vt220/colordialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPixmap>

namespace tidewire::vt220 {

namespace {

int indexOf(Rgb color)
{
    for (int i = 0; i < static_cast<int>(kNamedColors.size()); ++i)
        if (kNamedColors[static_cast<std::size_t>(i)].rgb == color)
            return i;
    return ColorDialog::kOtherIndex;
}

QIcon swatch(Rgb color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(QColor(color.red, color.green, color.blue));
    return QIcon(pixmap);
}

}  // namespace

ColorDialog::ColorDialog(const ColorChoice& initial, bool showHelp, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Terminal Colors"));
    auto* form = new QFormLayout(this);
    const Rgb initialColors[3] = {initial.fore, initial.back, initial.bold};
    const char* labels[3] = {"&Foreground:", "&Background:", "B&old:"};
    for (int box = 0; box < 3; ++box) {
        m_other[box] = initialColors[box];
        m_boxes[box] = new QComboBox(this);
        for (const NamedColor& named : kNamedColors)
            m_boxes[box]->addItem(swatch(named.rgb), QString::fromLatin1(named.name));
        m_boxes[box]->addItem(swatch(m_other[box]), QStringLiteral("OTHER"));
        m_boxes[box]->setCurrentIndex(indexOf(initialColors[box]));
        connect(m_boxes[box], &QComboBox::activated, this, [this, box](int index) { activated(box, index); });
        form->addRow(QString::fromLatin1(labels[box]), m_boxes[box]);
    }
    auto buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    if (showHelp)
        buttons |= QDialogButtonBox::Help;
    auto* box = new QDialogButtonBox(buttons, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(box);
}

void ColorDialog::activated(int box, int index)
{
    if (index != kOtherIndex)
        return;
    const Rgb& current = m_other[box];
    QColor picked = QColorDialog::getColor(QColor(current.red, current.green, current.blue), this);
    if (picked.isValid())
        setOtherColor(box, Rgb {static_cast<std::uint8_t>(picked.red()), static_cast<std::uint8_t>(picked.green()),
                                static_cast<std::uint8_t>(picked.blue())});
}

void ColorDialog::setOtherColor(int box, Rgb color)
{
    m_other[box] = color;
    m_boxes[box]->setItemIcon(kOtherIndex, swatch(color));
    m_boxes[box]->setCurrentIndex(kOtherIndex);
}

ColorChoice ColorDialog::choice() const
{
    Rgb chosen[3];
    for (int box = 0; box < 3; ++box) {
        int index = m_boxes[box]->currentIndex();
        chosen[box] = index == kOtherIndex ? m_other[box] : kNamedColors[static_cast<std::size_t>(index)].rgb;
    }
    return {chosen[0], chosen[1], chosen[2]};
}

std::optional<ColorChoice> runColorDialog(const ColorChoice& initial, bool showHelp, QWidget* parent)
{
    ColorDialog dialog(initial, showHelp, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

}  // namespace tidewire::vt220
