// Clock texts.
#pragma once

#include "kit/common/fixed_text.h"

Text255 TimeText();  // HH:MM:SS
Text255 DateText();  // MM-DD-YY
