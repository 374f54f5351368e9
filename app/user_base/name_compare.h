// The checks' comparison of names, made in place on a base's field.
#pragma once

#include <string_view>

// True when NameCase(`field`) equals `cased_key`, a text already passed
// through NameCase, byte for byte and length included; the field is not
// copied. NameCase keeps a text's length, so fields of another length never
// match.
bool SameName(std::string_view field, std::string_view cased_key);
