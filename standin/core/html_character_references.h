// Character references of the HTML tokenizer (html_character_references.cpp):
// numeric ones with their Windows-1252 replacements, and the named ones of
// the full table, longest match first. Private to the core's HTML tokenizer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace standin {

// Reads a character reference at text[ampersand] == '&'. Appends what it stands for (or
// the text as it is, when it is none) and returns the position after what was
// consumed. Text that is not a reference ("&", "&#", "&foo") is appended as
// the '&' (and '#', 'x') alone; what follows is ordinary text.
size_t ConsumeReference(std::string_view text, size_t ampersand, bool inAttribute, std::string& out);

}  // namespace standin
