// The `similar` check's near links in a duplicate search: distinct name
// keys one edit apart, found through their deletion neighbourhoods.
#pragma once

#include "app/checks/name_keys.h"

namespace duplicates {

// Pairs of distinct keys one edit apart share a member of their deletion
// neighbourhoods: a key is the other without one character, or the two
// without one character each are one text. The members are taken one
// length at a time (those of length m are the keys of m characters and the
// keys of m + 1 shortened), so that each pass is small. Most members belong
// to one key alone: a first pass finds the hashes that occur more than
// once, and only the members of those are sorted and compared. Within one
// member, a key that is the member itself is compared with every other key
// of it; keys shortened to it each with the next SimilarComparedPerForm of
// them only.
void LinkSimilarNames(const SimilarKeys& similar, Found& found);

}  // namespace duplicates
