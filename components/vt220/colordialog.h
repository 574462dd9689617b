// The colour dialog: foreground, background and bold colour, each one of the eight names or
// OTHER (any colour, picked with the standard colour chooser). Returns the choice as a plain
// value; the control applies and stores it.
#pragma once

#include "components/vt220/colors.h"

#include <QDialog>
#include <optional>

class QComboBox;

namespace tidewire::vt220 {

struct ColorChoice {
    Rgb fore;
    Rgb back;
    Rgb bold;
    bool operator==(const ColorChoice&) const = default;
};

class ColorDialog : public QDialog {
public:
    ColorDialog(const ColorChoice& initial, bool showHelp, QWidget* parent = nullptr);

    ColorChoice choice() const;
    // For the three combo boxes: the index of OTHER (the eight names come first).
    static constexpr int kOtherIndex = 8;
    QComboBox* foreBox() const { return m_boxes[0]; }
    QComboBox* backBox() const { return m_boxes[1]; }
    QComboBox* boldBox() const { return m_boxes[2]; }
    // Sets the colour OTHER stands for in box i (what the chooser returned).
    void setOtherColor(int box, Rgb color);

private:
    void activated(int box, int index);

    QComboBox* m_boxes[3] {};
    Rgb m_other[3];
};

// Runs the dialog modally; nullopt when it was cancelled.
std::optional<ColorChoice> runColorDialog(const ColorChoice& initial, bool showHelp, QWidget* parent);

}  // namespace tidewire::vt220
