// Double-byte characters of the ANSI code page, for checking what the libraries hand
// the host: a text may be cut, but never between the two bytes of a character.
#ifndef TESTS_ROBUSTNESS_TEXTS_H
#define TESTS_ROBUSTNESS_TEXTS_H

#include <cstddef>
#include <string>

namespace robust {

// The bytes of text that stay when it is cut to at most most bytes at a character's end.
size_t WholeCharacters(const std::string& text, size_t most);
// Whether the length bytes at text end with a lead byte whose trail byte is missing.
bool EndsInHalfCharacter(const char* text, size_t length);

}  // namespace robust

#endif
