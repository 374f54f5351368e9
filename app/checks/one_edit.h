// Texts one edit apart: a character added, removed or changed, or two
// neighbouring characters swapped ("PATY SMITH" and "PATTY SMITH").
//
// Finding every such pair among many texts without comparing each with
// each: every text stands for its deletion neighbourhood, the text itself
// and each text made by removing one of its characters. Two texts one edit
// apart share a member of their neighbourhoods, so texts that share none
// need no comparison; those that share one are compared by WithinOneEdit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when `a` and `b` are equal or one edit apart.
bool WithinOneEdit(std::string_view a, std::string_view b);

// The deletion neighbourhood of `text`: the text, then the text without its
// character i for each i (a text removed twice is given once).
void DeletionNeighbourhood(std::string_view text, std::vector<std::string>& out);
