// The columns a character takes at a terminal, from a table of the program's own (never the
// locale), so that every platform counts alike.
#pragma once

// 0 for a mark that combines with the character before it, 2 for the wide characters of East
// Asian scripts (and the emoji shown wide), 1 for every other, an unassigned code point
// included.
int characterWidth(char32_t character);
