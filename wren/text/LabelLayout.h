#pragma once

namespace wren {

class Label;

// Places the letters of a label drawn from a font atlas: lines at the text's own
// newlines with vertical alignment in the box, word wrapping to the label's maximum
// line width, and horizontal alignment of each line. The label runs the three steps in
// that order when it lays its text out.
class LabelLayout {
public:
    // One letter record per UTF-16 unit, line by line, and the label's content size.
    // Lines past the box height get no records. False only for an empty text.
    static bool layoutLetters(Label& label);
    // Breaks the label's text into lines at word (or CJK letter) boundaries, after which
    // the letters are laid out again.
    static bool wrapLines(Label& label);
    // Shifts each line for centre and right alignment in the content width.
    static bool alignLines(Label& label);
};

}  // namespace wren
