#pragma once

namespace parcelo {

// The characters that end a line or a paragraph wherever text is laid out (line feed,
// carriage return, vertical tab, form feed, the information separators, NEXT LINE, the
// Unicode line and paragraph separators) together with the other invisible controls (C0,
// DEL, C1). A peer's text holding one could split a line of ours or forge one: the log
// writes them as escapes, the screens as spaces.
constexpr bool isLineBreakOrControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace parcelo
