// Splitting a line into words by the rules of a "%Ns %Ns ..." scan: white
// space (blank, tab, LF, VT, FF, CR) separates words, any amount of it, none
// included; every other byte, 80h to FFh too, belongs to a word; a word
// longer than its width is cut there and its rest becomes the next word.
#pragma once

#include <cstddef>

// Fills fields[0..count) from `text` with words of at most widths[i] bytes,
// each zero-terminated; stops at the end of the text (or a zero byte),
// leaving the fields it does not reach untouched. Returns the number filled.
int scanWords(const char* text, char* const* fields, const size_t* widths, int count);
